// The bot: plays a level through the on-screen controls only, the same
// stick, buttons, levers and look a player has, following the route stored
// with the level's data, and reports one result line when the mission ends.
#pragma once

#include <functional>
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
  // A whole career from level 0 (the level the hub must have started): after
  // each win the bot presses the win dialog's next-level button and plays
  // the next level, to the end of level 9 or the first loss. `onLine` hears
  // each level's result line as the level ends, its progress already saved.
  static bool AttachCareer(eng::Engine& engine, std::function<void(const std::string&)> onLine, std::string& error);
  // True once the mission has been won or lost (and the result is known);
  // for a career, once it has ended.
  static bool finished();
  // The mission was won; for a career, every level was.
  static bool won();
  // "won|lost, game seconds used, coins after" as one line; with
  // `coinsSaved` false "not saved" stands where the coins would, since a
  // balance that is not on disk is not what the player has. For a career,
  // the closing line: the final balance, or where it stopped.
  static std::string resultLine(bool coinsSaved = true);
};

}  // namespace game
