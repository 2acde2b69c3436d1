// Sits on a child of the character; its world yaw is its own, its place the
// character's. The body's speed comes from its rigid body, so turning on the
// spot never drags the view along.
#include "combat/FollowPivot.h"

#include <algorithm>
#include <cmath>

#include "combat/PlayerController.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {

eng::Transform* Body(const eng::Transform& t) { return t.parent(); }

}  // namespace

void FollowPivot::OnEnable() { Snap(); }

void FollowPivot::Snap() {
  if (eng::Transform* body = Body(transform())) yaw_ = body->eulerAngles().y;
  heldFor_ = 0;
  transform().SetRotation(eng::Quaternion::Euler(0, yaw_, 0));
}

void FollowPivot::Update() {
  eng::Transform* body = Body(transform());
  if (!body) return;
  auto player = body->GetComponent<PlayerController>();
  if (player && player->shootingMode) {
    Snap();
    return;
  }
  const float dt = eng::Time::deltaTime();
  const float diff = eng::Mathf::DeltaAngle(yaw_, body->eulerAngles().y);
  float speed = 0;
  if (auto rb = body->GetComponent<eng::Rigidbody>()) {
    const eng::Vector3 v = rb->velocity();
    speed = std::sqrt(v.x * v.x + v.z * v.z);
  }
  // Only a heading held while moving counts: a tap, or a turn on the spot, does not.
  heldFor_ = std::fabs(diff) > 1.0f && speed > minSpeed ? heldFor_ + dt : 0.0f;
  if (heldFor_ > followDelay) {
    const float step = turnRate * eng::Mathf::Clamp01(speed / std::max(fullSpeed, 0.1f)) * dt;
    yaw_ += eng::Mathf::Clamp(diff, -step, step);
  }
  transform().SetRotation(eng::Quaternion::Euler(0, yaw_, 0));
}

void FollowPivot::Reflect(eng::ClassBuilder<FollowPivot>& b) {
  b.Field("followDelay", &FollowPivot::followDelay)
      .Field("turnRate", &FollowPivot::turnRate)
      .Field("fullSpeed", &FollowPivot::fullSpeed)
      .Field("minSpeed", &FollowPivot::minSpeed);
}

ENG_COMPONENT(FollowPivot, 0);

}  // namespace game
