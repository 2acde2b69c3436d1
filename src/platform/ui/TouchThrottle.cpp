// The throttle lever: pointer height inside the lever's rect maps to the
// value; the value is pushed to its axis and bound operations on change and
// once at start, so the game begins in step with what the lever shows.
#include "platform/ui/TouchThrottle.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UIModule.h"

namespace eng {

// Turns a press, a drag or a bound key axis into a value between minValue and maxValue. The
// pointer sets the value from its height, while keys add a step to the current value; both go
// through SetValue, which limits it and reports only changes. Start reports once regardless.
// Bound-key feeding is registered while the lever is enabled.
ENG_COMPONENT(TouchThrottle, 0);

void TouchThrottle::Reflect(ClassBuilder<TouchThrottle>& b) {
  b.Field("axisName", &TouchThrottle::axisName);
  b.Field("minValue", &TouchThrottle::minValue);
  b.Field("maxValue", &TouchThrottle::maxValue);
  b.Field("value", &TouchThrottle::value);
  b.Field("returnToMin", &TouchThrottle::returnToMin);
  b.Field("keyAxisName", &TouchThrottle::keyAxisName);
  b.Field("keySpeed", &TouchThrottle::keySpeed);
  b.Field("trackColor", &TouchThrottle::trackColor);
  b.Field("backingColor", &TouchThrottle::backingColor);
  b.Field("knobColor", &TouchThrottle::knobColor);
  b.CustomField("onValueChanged", &TouchThrottle::onValueChanged,
                [](TouchThrottle& self, const std::string& json) { return ParseUIBindings(json, self.onValueChanged); });
  b.Op("SetValue", &TouchThrottle::SetValue);
}

// Removes the lever here too, so destruction does not depend on OnDisable having run.
TouchThrottle::~TouchThrottle() { BoundControl::Remove(this); }

void TouchThrottle::Awake() { gameObject().engine().Module<UIModule>(); }

void TouchThrottle::OnEnable() { BoundControl::Add(this); }

void TouchThrottle::OnDisable() { BoundControl::Remove(this); }

void TouchThrottle::FeedFromBindings() {
  if (keyAxisName.empty()) return;
  const float a = InputBindings::Axis(keyAxisName);
  // The axis is tested first, so the hit test runs only while a key is pushing.
  if (a == 0 || !PointerRouter::Reaches(gameObject())) return;
  // Real time: the lever is a thumb on the screen, not part of the game's clock.
  const float dt = gameObject().engine().unscaledDeltaTime();
  // keySpeed is the share of the range covered per second at full push: 0.5 over a range of 0 to
  // 200 with dt 0.02 adds 2.
  SetValue(value + a * keySpeed * (maxValue - minValue) * dt);
}

// Does not go through SetValue, which would stay silent when the starting value is already in
// range.
void TouchThrottle::Start() {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  value = std::isnan(value) ? lo : Mathf::Clamp(value, lo, hi);
  if (!axisName.empty()) VirtualInput::SetAxis(axisName, value);
  InvokeUIBindings(onValueChanged, gameObject(), "onValueChanged", &value);
}

void TouchThrottle::SetValue(float v) {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  float nv = std::isnan(v) ? lo : Mathf::Clamp(v, lo, hi);
  if (nv == value) return;
  // Stored and sent to the axis before the bindings run, so their handlers find both up to date.
  value = nv;
  if (!axisName.empty()) VirtualInput::SetAxis(axisName, value);
  InvokeUIBindings(onValueChanged, gameObject(), "onValueChanged", &value);
}

void TouchThrottle::SetFromPointer(const PointerEventData& e) {
  UIRect r = LayoutRectOf(gameObject());
  if (r.h <= 0) return;
  // Measured up from the bottom edge and clamped, so a drag past either end holds that end's
  // value.
  float t = Mathf::Clamp01((r.y + r.h - e.canvasPosition.y) / r.h);
  SetValue(minValue + (maxValue - minValue) * t);
}

void TouchThrottle::OnPointerDown(const PointerEventData& e) { SetFromPointer(e); }
void TouchThrottle::OnDrag(const PointerEventData& e) { SetFromPointer(e); }
void TouchThrottle::OnPointerUp(const PointerEventData&) {
  // Without returnToMin the lever stays where it was left.
  if (returnToMin) SetValue(minValue);
}

void TouchThrottle::DrawUI(const UIRect& r, float) {
  if (backingColor.a > 0) Draw2D::Sprite("rounded", r.x, r.y, r.w, r.h, backingColor);
  Draw2D::Sprite("rounded", r.x, r.y, r.w, r.h, trackColor);
  // Equal bounds would divide by zero, so the knob then rests at the bottom.
  float t = maxValue != minValue ? Mathf::Clamp01((value - minValue) / (maxValue - minValue)) : 0.0f;
  float kh = r.w * 0.6f;
  // Travel is the height less the knob: a 100 by 300 rect has a 60 high knob, and t 0.25 puts its
  // top 180 down.
  float ky = r.y + (r.h - kh) * (1 - t);
  Draw2D::Sprite("rounded", r.x, ky, r.w, kh, knobColor);
}

}  // namespace eng
