// Slider value rules (clamped, optionally whole) in one place, SetValue and
// pointer dragging both go through them; visuals follow the value.
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIModule.h"

namespace eng {

// Pointer presses and drags become a fraction of the rect, then a value in the range, and end in
// SetValue, which script calls use too. A changed value is stored, shown, and then announced to
// the bindings first and the code listeners second. Drawing refreshes the visuals again each time,
// and paints a built-in bar when no fillRect is set.
ENG_COMPONENT(Slider, 0);

void Slider::Reflect(ClassBuilder<Slider>& b) {
  b.Field("minValue", &Slider::minValue);
  b.Field("maxValue", &Slider::maxValue);
  b.Field("value", &Slider::value);
  b.Field("wholeNumbers", &Slider::wholeNumbers);
  b.Field("interactable", &Slider::interactable);
  b.Field("direction", &Slider::direction);
  b.Field("fillRect", &Slider::fillRect);
  b.Field("handleRect", &Slider::handleRect);
  b.Field("backgroundColor", &Slider::backgroundColor);
  b.Field("fillColor", &Slider::fillColor);
  b.CustomField("onValueChanged", &Slider::onValueChanged,
                [](Slider& self, const std::string& json) { return ParseUIBindings(json, self.onValueChanged); });
  b.Op("SetValue", &Slider::SetValue);
}

// The bounds may be given in either order. Whole-number bounds shrink inward, so 0.5 to 3.5 allows
// 1 to 3 and rounding cannot step outside. NaN becomes the low bound.
float Slider::Clamped(float v) const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (wholeNumbers) {
    lo = std::ceil(lo);
    hi = std::floor(hi);
    if (lo > hi) hi = lo;
  }
  if (std::isnan(v)) v = lo;
  if (wholeNumbers) v = std::round(v);
  return Mathf::Clamp(v, lo, hi);
}

void Slider::Awake() {
  gameObject().engine().Module<UIModule>();
  // Corrects the starting value without telling bindings or listeners.
  value = Clamped(value);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float nv = Clamped(v);
  // An unchanged value ends here, which also stops a handler that sets the same value from
  // looping.
  if (nv == value) return;
  value = nv;
  UpdateVisuals();
  InvokeUIBindings(onValueChanged, gameObject(), "onValueChanged", &value);
  // Iterates over a copy, so a listener may add another during the call.
  auto listeners = listeners_;
  float current = value;
  for (auto& l : listeners) gameObject().engine().SafeCall(*this, "onValueChanged", [&] { l(current); });
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return Mathf::Clamp01((Clamped(value) - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Slider::SetFromPointer(const PointerEventData& e) {
  if (!interactable) return;
  UIRect r = LayoutRectOf(gameObject());
  if (direction == 1) {
    // Canvas y grows downward, so height is measured from the bottom edge: y 100, height 200 and
    // pointer 150 give 0.75.
    if (r.h > 0) SetNormalizedValue((r.y + r.h - e.canvasPosition.y) / r.h);
  } else if (r.w > 0) {
    SetNormalizedValue((e.canvasPosition.x - r.x) / r.w);
  }
}

void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e); }
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin = {0, 0};
    f->anchorMax = direction == 1 ? Vector2{1, t} : Vector2{t, 1};
  }
  if (RectTransform* h = handleRect.get()) {
    if (direction == 1) h->anchorMin.y = h->anchorMax.y = t;
    else h->anchorMin.x = h->anchorMax.x = t;
  }
}

void Slider::DrawUI(const UIRect& r, float) {
  UpdateVisuals();  // the value field may have been written directly
  if (fillRect) return;
  Draw2D::Rect(r.x, r.y, r.w, r.h, backgroundColor);
  float t = normalizedValue();
  // The vertical fill starts (1 - t) of the way down, so it grows from the bottom.
  if (direction == 1) Draw2D::Rect(r.x, r.y + r.h * (1 - t), r.w, r.h * t, fillColor);
  else Draw2D::Rect(r.x, r.y, r.w * t, r.h, fillColor);
}

}  // namespace eng
