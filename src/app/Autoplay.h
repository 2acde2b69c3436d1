// The bot: plays a level through the on-screen controls only, the same
// stick, buttons, levers and look a player has, following the route stored
// with the level's data, and reports one result line when the mission ends.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace game {

class Autoplay {
 public:
  // Installs the bot on the engine for level index `level`. False with a
  // reason when the level has no route.
  static bool Attach(eng::Engine& engine, int level, std::string& error);
  // The same with a route given as text (levels built in code).
  static bool AttachRoute(eng::Engine& engine, int level, const std::string& route, std::string& error);
  // True once the mission has been won or lost (and the result is known).
  static bool finished();
  // "won|lost, game seconds used, coins after" as one line; with
  // `coinsSaved` false "not saved" stands where the coins would, since a
  // balance that is not on disk is not what the player has.
  static std::string resultLine(bool coinsSaved = true);
};

}  // namespace game
