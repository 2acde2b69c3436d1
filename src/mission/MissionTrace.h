// Mission state for the --trace writer: the running level, the objective,
// the stage, the countdown and the outcome, reported only when they change so
// a trace line stays short. Values are JSON texts ready to splice into a line.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {

class MissionTrace {
 public:
  using Entry = std::pair<std::string, std::string>;  // key, JSON value

  // Keys whose value differs from the last call (all of them the first time
  // a mission runs): "level", "objCount", "objective", "stage",
  // "activePlayerCount", "timeLeft" (whole seconds, rounded up), "stop",
  // "gameOver", "outcome" ("win"/"lose"). Empty while no mission runs.
  std::vector<Entry> Changes();

 private:
  std::map<std::string, std::string> last_;
};

}  // namespace game
