// Runs only while its object is active, and the click itself does nothing on a
// button that is not interactable: a hidden or disabled control keeps its
// shortcut quiet too. A button covered by a dialog is not the one a finger
// would reach, so its shortcut stays quiet as well.
#include "combat/ButtonShortcut.h"

#include "platform/input/InputBindings.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerRouter.h"

namespace game {

void ButtonShortcut::Update() {
  if (buttonName.empty() || !eng::InputBindings::Pressed(buttonName)) return;
  auto button = GetComponent<eng::Button>();
  if (!button || !eng::PointerRouter::Reaches(gameObject())) return;
  button->Click();
}

void ButtonShortcut::Reflect(eng::ClassBuilder<ButtonShortcut>& b) { b.Field("buttonName", &ButtonShortcut::buttonName); }

ENG_COMPONENT(ButtonShortcut, 0);

}  // namespace game
