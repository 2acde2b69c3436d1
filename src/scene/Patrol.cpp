// The squad moves as one; its soldiers' animators are asked about the alert
// each frame, so a soldier killed and removed simply stops being asked.
#include "scene/Patrol.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace game {

void Patrol::Start() {
  next_ = 0;
  waitLeft_ = 0;
}

void Patrol::SetWalking(bool on) {
  // Update calls this every frame, so the animators are touched only when the state changes;
  // without a walkBool just the flag is kept.
  if (walking_ == on || walkBool.empty()) {
    walking_ = on;
    return;
  }
  walking_ = on;
  for (const auto& anim : Animators())
    if (anim && anim->gameObject().activeInHierarchy()) anim->SetBool(walkBool, on);
}

const std::vector<eng::Ref<eng::Animator>>& Patrol::Animators() {
  if (!animatorsFound_) {
    animators_ = gameObject().GetComponentsInChildren<eng::Animator>(true);
    animatorsFound_ = true;
  }
  return animators_;
}

void Patrol::Update() {
  if (halted_ || waypoints.empty()) return;
  // Tested ahead of the pause, so a squad waiting at a waypoint halts too. halted_ is never
  // cleared again.
  if (!alertBool.empty()) {
    for (const auto& anim : Animators()) {
      if (anim && anim->gameObject().activeInHierarchy() && anim->GetBool(alertBool)) {
        halted_ = true;
        SetWalking(false);
        return;
      }
    }
  }
  if (waitLeft_ > 0) {
    // The frame that uses up the wait still stands; walking resumes on the next one.
    waitLeft_ -= eng::Time::deltaTime();
    SetWalking(false);
    return;
  }
  const eng::Vector3 at = transform().position();
  const eng::Vector3 to = waypoints[static_cast<size_t>(next_) % waypoints.size()];
  const eng::Vector3 d = to - at;
  const float left = d.magnitude();
  const float step = speed * eng::Time::deltaTime();
  // Snapping avoids overshoot, and a squad already on the point never reaches the division by left
  // below. With speed 1.6 and a 0.05 s frame, step is 0.08: 0.05 left snaps, 0.8 left covers a
  // tenth of d.
  if (left <= step) {
    transform().SetPosition(to);
    next_ = (next_ + 1) % static_cast<int>(waypoints.size());
    waitLeft_ = pause;
    SetWalking(false);
    return;
  }
  transform().SetPosition(at + d * (step / left));
  // A zero step, from zero speed or a zero-length frame, counts as standing.
  SetWalking(step > 0);
}

void Patrol::Reflect(eng::ClassBuilder<Patrol>& b) {
  b.Field("waypoints", &Patrol::waypoints)
      .Field("speed", &Patrol::speed)
      .Field("pause", &Patrol::pause)
      .Field("alertBool", &Patrol::alertBool)
      .Field("walkBool", &Patrol::walkBool);
}

ENG_COMPONENT(Patrol, 0);

}  // namespace game
