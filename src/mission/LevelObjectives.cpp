// Registration of the level's objective data; it has no behaviour of its own.
#include "mission/LevelObjectives.h"

namespace game {

void LevelObjectives::Reflect(eng::ClassBuilder<LevelObjectives>& b) {
  b.Field("Objectives", &LevelObjectives::Objectives)
      .Field("Mission", &LevelObjectives::Mission)
      .Field("MissionTime", &LevelObjectives::MissionTime);
}

}  // namespace game

using game::LevelObjectives;
ENG_COMPONENT(LevelObjectives, 0);
