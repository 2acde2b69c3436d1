// Drags are summed until the next Update, so several drag events in one frame
// count fully and a frame without drags reads 0. While the cursor is locked the
// mouse turns the view by its raw movement and its own drags are left out, so
// a mouse drag over the panel is not counted twice. The stick ramps on real
// time, so a paused game does not store up a sudden turn.
#include "platform/packages/look/TouchLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/Canvas.h"

namespace eng {

ENG_COMPONENT(TouchLook, -900);

void TouchLook::Reflect(ClassBuilder<TouchLook>& b) {
  b.Field("dragScale", &TouchLook::dragScale)
      .Field("pointerScale", &TouchLook::pointerScale)
      .Field("stickSpeed", &TouchLook::stickSpeed)
      .Field("stickAcceleration", &TouchLook::stickAcceleration)
      .Field("accelerationTime", &TouchLook::accelerationTime)
      .Field("horizontalAxisName", &TouchLook::horizontalAxisName)
      .Field("verticalAxisName", &TouchLook::verticalAxisName);
}

void TouchLook::OnDrag(const PointerEventData& e) {
  if (!isLive()) return;
  if (e.pointerId == 0 && Application::cursorLocked()) return;  // read raw in Update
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
  // A touch screen also reports its fingers as mouse movement: only a mouse
  // with no finger down is read raw.
  Vector2 raw;
  if (Application::cursorLocked() && Input::touchCount() == 0) raw = Input::mouseDelta() * pointerScale;
  if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) raw = {};
  look_ = {pendingDrag_.x * dragScale + raw.x + stick.x * gain, pendingDrag_.y * dragScale + raw.y + stick.y * gain};
  pendingDrag_ = {};
}

void TouchLook::OnDisable() {
  pendingDrag_ = {};
  look_ = {};
  stickHeld_ = 0;
}

}  // namespace eng
