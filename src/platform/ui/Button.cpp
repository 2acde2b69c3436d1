// Button presses: scene bindings first, then code listeners, each call
// guarded so one broken target never stops the rest; every press also
// clicks, through the mixer's interface voice, so no scene has to wire a
// sound to each button (a handler that plays the click itself is heard once).
#include "platform/ui/Button.h"

#include "platform/audio/AudioModule.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Engine.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(Button, 0);

namespace {
// A click is short and sharp: at full gain its peak stands over a gunshot's.
constexpr float kClickVolume = 0.7f;
}  // namespace

void Button::Reflect(ClassBuilder<Button>& b) {
  b.Field("interactable", &Button::interactable);
  b.Field("pressedTint", &Button::pressedTint);
  b.Field("disabledTint", &Button::disabledTint);
  b.CustomField("onClick", &Button::onClick,
                [](Button& self, const std::string& json) { return ParseUIBindings(json, self.onClick); });
  b.CustomField("onLockedClick", &Button::onLockedClick,
                [](Button& self, const std::string& json) { return ParseUIBindings(json, self.onLockedClick); });
  b.Op("Click", &Button::Click);
}

void Button::Awake() { gameObject().engine().Module<UIModule>(); }

void Button::Click() {
  if (!isLive()) return;
  if (!interactable) {
    InvokeUIBindings(onLockedClick, gameObject(), "onLockedClick");
    return;
  }
  InvokeUIBindings(onClick, gameObject(), "onClick");
  auto listeners = listeners_;
  for (auto& l : listeners) gameObject().engine().SafeCall(*this, "onClick", [&] { l(); });
  gameObject().engine().Module<AudioModule>().PlayInterface(ClipLibrary::Get("click"), kClickVolume);
}

Color Button::currentTint() const {
  if (!interactable) return disabledTint;
  if (pressed()) return pressedTint;
  return {1, 1, 1, 1};
}

void Button::OnPointerDown(const PointerEventData&) {
  if (interactable) ++pressed_;
}

void Button::OnPointerUp(const PointerEventData&) {
  if (pressed_ > 0) --pressed_;
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace eng
