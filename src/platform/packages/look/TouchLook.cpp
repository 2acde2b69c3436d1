// Drags are summed until the next Update, so several drag events in one frame
// count fully and a frame without drags reads 0. The stick ramps on real time,
// so a paused game does not store up a sudden turn.
#include "platform/packages/look/TouchLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/Canvas.h"

namespace eng {

ENG_COMPONENT(TouchLook, -900);

void TouchLook::Reflect(ClassBuilder<TouchLook>& b) {
  b.Field("dragScale", &TouchLook::dragScale)
      .Field("stickSpeed", &TouchLook::stickSpeed)
      .Field("stickAcceleration", &TouchLook::stickAcceleration)
      .Field("accelerationTime", &TouchLook::accelerationTime)
      .Field("horizontalAxisName", &TouchLook::horizontalAxisName)
      .Field("verticalAxisName", &TouchLook::verticalAxisName);
}

void TouchLook::OnDrag(const PointerEventData& e) {
  if (!isLive()) return;
  const float scale = Canvas::scaleFactor();
  const Vector2 d = scale > 0 ? e.delta / scale : e.delta;
  if (std::isfinite(d.x) && std::isfinite(d.y)) pendingDrag_ = pendingDrag_ + d;
}

void TouchLook::Update() {
  const Vector2 stick{VirtualInput::GetAxis(horizontalAxisName), VirtualInput::GetAxis(verticalAxisName)};
  const float dt = Engine::Get().unscaledDeltaTime();
  stickHeld_ = (stick.x != 0 || stick.y != 0) ? stickHeld_ + dt : 0.0f;
  const float ramp = accelerationTime > 0 ? std::min(stickHeld_ / accelerationTime, 1.0f) : 1.0f;
  const float gain = stickSpeed * dt * (1.0f + stickAcceleration * ramp);
  look_ = {pendingDrag_.x * dragScale + stick.x * gain, pendingDrag_.y * dragScale + stick.y * gain};
  pendingDrag_ = {};
}

void TouchLook::OnDisable() {
  pendingDrag_ = {};
  look_ = {};
  stickHeld_ = 0;
}

}  // namespace eng
