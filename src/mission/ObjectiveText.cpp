// Registration only; the HUD's objective line reads it.
#include "mission/ObjectiveText.h"

namespace game {

void ObjectiveText::Reflect(eng::ClassBuilder<ObjectiveText>& b) { b.Field("text", &ObjectiveText::text); }

}  // namespace game

using game::ObjectiveText;
ENG_COMPONENT(ObjectiveText, 0);
