// Follow camera, run after every per-frame step so it sees where the target
// ended up this frame. The wall test uses layer 0 only: level geometry, not
// characters or vehicles, pulls the camera in.
#include "combat/SmoothFollow.h"

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {
constexpr int kLevelGeometryMask = 1;  // layer 0
}

void SmoothFollow::LateUpdate() {
  if (!target) return;
  eng::Transform& cam = transform();
  const eng::Vector3 targetPos = target->position();
  const float wantedYaw = target->eulerAngles().y;
  const float wantedHeight = targetPos.y + height;
  const float dt = eng::Time::deltaTime();

  const float yaw = eng::Mathf::LerpAngle(cam.eulerAngles().y, wantedYaw, eng::Mathf::Clamp01(rotationDamping * dt));
  const float newHeight = eng::Mathf::Lerp(cam.position().y, wantedHeight, eng::Mathf::Clamp01(heightDamping * dt));

  eng::Vector3 pos = targetPos - eng::Quaternion::Euler(0, yaw, 0) * eng::Vector3::forward() * distance;
  eng::RaycastHit hit;
  if (eng::Physics::Linecast(targetPos, pos, hit, kLevelGeometryMask)) pos = hit.point;
  pos.y = newHeight;
  cam.SetPosition(pos);
  cam.LookAt(targetPos, eng::Vector3::up());
}

void SmoothFollow::Reflect(eng::ClassBuilder<SmoothFollow>& b) {
  b.Field("target", &SmoothFollow::target)
      .Field("distance", &SmoothFollow::distance)
      .Field("height", &SmoothFollow::height)
      .Field("rotationDamping", &SmoothFollow::rotationDamping)
      .Field("heightDamping", &SmoothFollow::heightDamping);
}

ENG_COMPONENT(SmoothFollow, 0);

}  // namespace game
