// The player stages of one level, in the order they are played. Pure scene
// data on a level root: the mission hub walks this list as stages change.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace game {

class LevelPlayer : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> levelPlayer;

  static void Reflect(eng::ClassBuilder<LevelPlayer>& b);
};

}  // namespace game
