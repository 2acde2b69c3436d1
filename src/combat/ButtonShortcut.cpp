// Runs only while its object is active, and the click itself does nothing on a
// button that is not interactable: a hidden or disabled control keeps its
// shortcut quiet too.
#include "combat/ButtonShortcut.h"

#include "platform/input/VirtualInput.h"
#include "platform/ui/Button.h"

namespace game {

void ButtonShortcut::Update() {
  if (buttonName.empty() || !eng::VirtualInput::GetButtonDown(buttonName)) return;
  if (auto button = GetComponent<eng::Button>()) button->Click();
}

void ButtonShortcut::Reflect(eng::ClassBuilder<ButtonShortcut>& b) { b.Field("buttonName", &ButtonShortcut::buttonName); }

ENG_COMPONENT(ButtonShortcut, 0);

}  // namespace game
