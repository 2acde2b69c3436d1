// Follow step of the vehicle cameras. The obstruction test runs toward the
// wanted point, not the damped one, so a wall pulls the camera in within the
// same step; the turn is not redone after that pull.
#include "vehicles/FollowStep.h"

#include "platform/physics/Physics.h"

namespace game {

namespace {
constexpr int kDefaultLayerOnly = 1;
}

void FollowStep(eng::Transform& camera, const eng::Transform& target, const FollowSettings& s, float dt) {
  using eng::Quaternion;
  using eng::Vector3;
  const Vector3 wanted = target.TransformPoint({0, s.height, s.followBehind ? -s.distance : s.distance});
  camera.SetPosition(Vector3::Lerp(camera.position(), wanted, dt * s.damping));
  if (s.smoothRotation) {
    const Quaternion look = Quaternion::LookRotation(target.position() - camera.position(), target.up());
    camera.SetRotation(Quaternion::Slerp(camera.rotation(), look, dt * s.rotationDamping));
  } else {
    camera.LookAt(target, target.up());
  }
  eng::RaycastHit hit;
  if (eng::Physics::Linecast(target.position(), wanted, hit, kDefaultLayerOnly)) camera.SetPosition(hit.point);
}

}  // namespace game
