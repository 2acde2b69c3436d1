// What a screen shows when the scene it asked for would not load: the player
// stays on the screen they were on and is told so, instead of waiting on a
// loading screen that never ends. The reasons are in the log.
#pragma once

#include <string>

namespace game {

// The notice for `sceneName`, and the same words in the log.
void ShowLoadFailure(const std::string& sceneName);

}  // namespace game
