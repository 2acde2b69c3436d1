// Follow step of the vehicle cameras. The obstruction test runs toward the
// wanted point, not the damped one, so a wall pulls the camera in within the
// same step; the turn is not redone after that pull. The camera is kept a
// near plane's clearance off what it is pulled to and above the ground under
// it: resting on a surface, the near plane cuts into it and the view shows
// the underside of the world.
#include "vehicles/FollowStep.h"

#include <algorithm>

#include "platform/physics/Physics.h"

namespace game {

namespace {

constexpr int kDefaultLayerOnly = 1;
// More than the camera's near plane (0.3 m), so no surface is cut.
constexpr float kClearance = 0.5f;

// Lifts `p` to stand `kClearance` above the upward-facing default-layer
// surface under it. The probe starts no lower than `topY` (the target's
// height), so a point already inside a slope or under a ground plane still
// finds the surface above it.
eng::Vector3 AboveGround(eng::Vector3 p, float topY) {
  const float fromY = std::max(p.y, topY) + kClearance;
  eng::RaycastHit hit;
  if (eng::Physics::Linecast({p.x, fromY, p.z}, {p.x, p.y - kClearance, p.z}, hit, kDefaultLayerOnly) &&
      hit.normal.y > 0.1f)
    p.y = std::max(p.y, hit.point.y + kClearance);
  return p;
}

}  // namespace

void FollowStep(eng::Transform& camera, const eng::Transform& target, const FollowSettings& s, float dt) {
  using eng::Quaternion;
  using eng::Vector3;
  const Vector3 from = target.position();
  // Behind and above in the target's frame is under the ground when the
  // target noses up steeply or turns over; the camera aims above it instead.
  const Vector3 wanted =
      AboveGround(target.TransformPoint({0, s.height, s.followBehind ? -s.distance : s.distance}), from.y);
  camera.SetPosition(Vector3::Lerp(camera.position(), wanted, dt * s.damping));
  const Vector3 toTarget = from - camera.position();
  // With the camera on the target, or the target straight along its own up,
  // there is no way to look that keeps the picture upright: the last
  // rotation stays rather than snapping to an arbitrary one.
  const bool canLook = toTarget.sqrMagnitude() > 1e-4f &&
                       Vector3::Cross(toTarget.normalized(), target.up()).sqrMagnitude() > 1e-4f;
  if (canLook) {
    if (s.smoothRotation) {
      const Quaternion look = Quaternion::LookRotation(toTarget, target.up());
      camera.SetRotation(Quaternion::Slerp(camera.rotation(), look, dt * s.rotationDamping));
    } else {
      camera.LookAt(target, target.up());
    }
  }
  eng::RaycastHit hit;
  if (eng::Physics::Linecast(from, wanted, hit, kDefaultLayerOnly)) {
    // Short of the surface by the clearance (at most half way back to the
    // target, which must stay in front of the camera).
    const Vector3 back = (from - wanted).normalized();
    camera.SetPosition(hit.point + back * std::min(kClearance, hit.distance * 0.5f));
  }
  camera.SetPosition(AboveGround(camera.position(), from.y));
}

}  // namespace game
