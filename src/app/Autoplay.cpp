// Placeholder until the routes land: the bot refuses every level.
#include "app/Autoplay.h"

namespace game {

bool Autoplay::Attach(eng::Engine&, int level, std::string& error) {
  error = "no route for level " + std::to_string(level);
  return false;
}

bool Autoplay::finished() { return false; }

std::string Autoplay::resultLine() { return {}; }

}  // namespace game
