// The movement stick: offset of the holding pointer from the stick's centre,
// limited to movementRange, becomes the two axes. Only the pointer that
// grabbed it moves it, so a second finger elsewhere never jerks the stick.
#include "platform/ui/TouchStick.h"

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/PointerRouter.h"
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

TouchStick::~TouchStick() { BoundControl::Remove(this); }

void TouchStick::Awake() { gameObject().engine().Module<UIModule>(); }

void TouchStick::OnEnable() { BoundControl::Add(this); }

void TouchStick::Show(Vector2 value) {
  if (!useX) value.x = 0;
  if (!useY) value.y = 0;
  value_ = value;
  if (useX && !horizontalAxisName.empty()) VirtualInput::SetAxis(horizontalAxisName, value_.x);
  if (useY && !verticalAxisName.empty()) VirtualInput::SetAxis(verticalAxisName, value_.y);
  // Two keys at once read (1, 1); the knob still stays on its base.
  const float range = movementRange > 0 ? movementRange : 1;
  if (RectTransform* k = knob.get()) k->anchoredPosition = Vector2::ClampMagnitude(value_ * range, range);
}

void TouchStick::Feed(Vector2 canvasPos) {
  Vector2 c = LayoutRectOf(gameObject()).center();
  Vector2 off{canvasPos.x - c.x, c.y - canvasPos.y};  // up positive
  if (!useX) off.x = 0;
  if (!useY) off.y = 0;
  float range = movementRange > 0 ? movementRange : 1;
  off = Vector2::ClampMagnitude(off, range);
  Show(off / range);
}

void TouchStick::Release() {
  pointer_ = kFree;
  bound_ = {0, 0};
  Show({0, 0});
}

void TouchStick::OnDisable() {
  BoundControl::Remove(this);
  if (pointer_ != kFree || bound_.x != 0 || bound_.y != 0) Release();
}

void TouchStick::FeedFromBindings() {
  // Keys push each axis on its own (W and D together read (1, 1), as two
  // keys on a pad would), so a diagonal still passes a switch at 0.8.
  Vector2 want{useX && !horizontalAxisName.empty() ? InputBindings::Axis(horizontalAxisName) : 0.0f,
               useY && !verticalAxisName.empty() ? InputBindings::Axis(verticalAxisName) : 0.0f};
  if ((want.x != 0 || want.y != 0) && !PointerRouter::Reaches(gameObject())) want = {0, 0};
  if (pointer_ != kFree || (want.x == bound_.x && want.y == bound_.y)) {
    if (pointer_ != kFree) bound_ = want;
    return;
  }
  bound_ = want;
  Show(want);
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
  const Vector2 shown = Vector2::ClampMagnitude(value_, 1);
  float cx = r.x + r.w * 0.5f + shown.x * movementRange * scale;
  float cy = r.y + r.h * 0.5f - shown.y * movementRange * scale;
  Draw2D::Sprite("circle", cx - kw * 0.5f, cy - kh * 0.5f, kw, kh, knobColor);
}

}  // namespace eng
