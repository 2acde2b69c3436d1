// The movement stick: offset of the holding pointer from the stick's centre,
// limited to movementRange, becomes the two axes. Only the pointer that
// grabbed it moves it, so a second finger elsewhere never jerks the stick.
#include "platform/ui/TouchStick.h"

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(TouchStick, 0);

namespace {
constexpr int kFree = -99;
}

void TouchStick::Reflect(ClassBuilder<TouchStick>& b) {
  b.Field("horizontalAxisName", &TouchStick::horizontalAxisName);
  b.Field("verticalAxisName", &TouchStick::verticalAxisName);
  b.Field("movementRange", &TouchStick::movementRange);
  b.Field("useX", &TouchStick::useX);
  b.Field("useY", &TouchStick::useY);
  b.Field("knob", &TouchStick::knob);
  b.Field("baseColor", &TouchStick::baseColor);
  b.Field("backingColor", &TouchStick::backingColor);
  b.Field("knobColor", &TouchStick::knobColor);
  b.Op("Release", &TouchStick::Release);
}

void TouchStick::Awake() { gameObject().engine().Module<UIModule>(); }

void TouchStick::Feed(Vector2 canvasPos) {
  Vector2 c = LayoutRectOf(gameObject()).center();
  Vector2 off{canvasPos.x - c.x, c.y - canvasPos.y};  // up positive
  if (!useX) off.x = 0;
  if (!useY) off.y = 0;
  float range = movementRange > 0 ? movementRange : 1;
  off = Vector2::ClampMagnitude(off, range);
  value_ = off / range;
  if (useX && !horizontalAxisName.empty()) VirtualInput::SetAxis(horizontalAxisName, value_.x);
  if (useY && !verticalAxisName.empty()) VirtualInput::SetAxis(verticalAxisName, value_.y);
  if (RectTransform* k = knob.get()) k->anchoredPosition = off;
}

void TouchStick::Release() {
  pointer_ = kFree;
  value_ = {0, 0};
  if (useX && !horizontalAxisName.empty()) VirtualInput::SetAxis(horizontalAxisName, 0);
  if (useY && !verticalAxisName.empty()) VirtualInput::SetAxis(verticalAxisName, 0);
  if (RectTransform* k = knob.get()) k->anchoredPosition = {0, 0};
}

void TouchStick::OnDisable() {
  if (pointer_ != kFree) Release();
}

void TouchStick::OnPointerDown(const PointerEventData& e) {
  if (pointer_ != kFree) return;
  pointer_ = e.pointerId;
  Feed(e.canvasPosition);
}

void TouchStick::OnDrag(const PointerEventData& e) {
  if (e.pointerId == pointer_) Feed(e.canvasPosition);
}

void TouchStick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId == pointer_) Release();
}

void TouchStick::DrawUI(const UIRect& r, float scale) {
  if (backingColor.a > 0) Draw2D::Sprite("circle", r.x, r.y, r.w, r.h, backingColor);
  Draw2D::Sprite("circle", r.x, r.y, r.w, r.h, baseColor);
  if (knob) return;  // the knob child draws itself
  float kw = r.w * 0.45f, kh = r.h * 0.45f;
  float cx = r.x + r.w * 0.5f + value_.x * movementRange * scale;
  float cy = r.y + r.h * 0.5f - value_.y * movementRange * scale;
  Draw2D::Sprite("circle", cx - kw * 0.5f, cy - kh * 0.5f, kw, kh, knobColor);
}

}  // namespace eng
