// Registration of the stage list; it has no behaviour of its own.
#include "mission/LevelPlayer.h"

namespace game {

void LevelPlayer::Reflect(eng::ClassBuilder<LevelPlayer>& b) { b.Field("levelPlayer", &LevelPlayer::levelPlayer); }

}  // namespace game

using game::LevelPlayer;
ENG_COMPONENT(LevelPlayer, 0);
