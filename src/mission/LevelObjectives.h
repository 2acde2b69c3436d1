// The objective chain, briefing text and countdown length of one level. Scene
// data on a level root; the mission hub copies the chain when it starts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace game {

class LevelObjectives : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> Objectives;
  std::string Mission;
  float MissionTime = 0;

  static void Reflect(eng::ClassBuilder<LevelObjectives>& b);
};

}  // namespace game
