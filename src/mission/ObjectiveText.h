// The few words an objective shows on screen while it is the active one
// ("Destroy the three fuel containers"): level data on the objective object,
// so the briefing can tell the story and the HUD only the next step.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace game {

class ObjectiveText : public eng::Component {
 public:
  std::string text;

  static void Reflect(eng::ClassBuilder<ObjectiveText>& b);
};

}  // namespace game
