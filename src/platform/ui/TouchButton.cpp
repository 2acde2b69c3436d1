// On-screen button to virtual button: holds are counted per pointer (a bound
// key is one more) so two fingers and one release never leave the button half
// up.
#include "platform/ui/TouchButton.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(TouchButton, 0);

void TouchButton::Reflect(ClassBuilder<TouchButton>& b) {
  b.Field("buttonName", &TouchButton::buttonName);
  b.Field("engineButton", &TouchButton::engineButton);
  b.Field("label", &TouchButton::label);
  b.Field("color", &TouchButton::color);
  b.Field("pressedColor", &TouchButton::pressedColor);
  b.Field("sprite", &TouchButton::sprite);
  b.Field("backingColor", &TouchButton::backingColor);
  b.Op("ResetButton", &TouchButton::ResetButton);
}

TouchButton::~TouchButton() { BoundControl::Remove(this); }

void TouchButton::Awake() { gameObject().engine().Module<UIModule>(); }

void TouchButton::OnEnable() { BoundControl::Add(this); }

void TouchButton::ResetButton() {
  holds_ = 0;
  boundHeld_ = false;
  if (!buttonName.empty()) VirtualInput::ResetButton(buttonName);
  if (!engineButton.empty()) Input::SetScreenButton(engineButton, false);
}

void TouchButton::OnDisable() {
  BoundControl::Remove(this);
  if (holds_ > 0) ResetButton();
  boundHeld_ = false;
}

void TouchButton::Hold() {
  if (++holds_ != 1) return;
  if (!buttonName.empty()) VirtualInput::SetButtonDown(buttonName);
  if (!engineButton.empty()) Input::SetScreenButton(engineButton, true);
}

void TouchButton::Unhold() {
  if (holds_ == 0) return;
  if (--holds_ != 0) return;
  if (!buttonName.empty()) VirtualInput::SetButtonUp(buttonName);
  if (!engineButton.empty()) Input::SetScreenButton(engineButton, false);
}

void TouchButton::OnPointerDown(const PointerEventData&) { Hold(); }

void TouchButton::OnPointerUp(const PointerEventData&) { Unhold(); }

void TouchButton::FeedFromBindings() {
  // Reach is only asked while the name is held: hit testing walks the canvas.
  const bool want = !buttonName.empty() && InputBindings::Held(buttonName) && PointerRouter::Reaches(gameObject());
  if (want == boundHeld_) return;
  boundHeld_ = want;
  if (want) Hold();
  else Unhold();
}

void TouchButton::DrawUI(const UIRect& r, float scale) {
  // A dark backing under the light face keeps the button's edge visible on
  // pale ground (sand, concrete, sky) as well as on dark.
  if (backingColor.a > 0) Draw2D::Sprite(sprite, r.x, r.y, r.w, r.h, backingColor);
  Draw2D::Sprite(sprite, r.x, r.y, r.w, r.h, held() ? pressedColor : color);
  if (!label.empty())
    Draw2D::TextOutlined(label, r.x, r.y, r.w, r.h, 20.0f * scale, Color{1, 1, 1, 1}, 1, Color{0, 0, 0, 0.85f},
                         1.5f * scale);
}

}  // namespace eng
