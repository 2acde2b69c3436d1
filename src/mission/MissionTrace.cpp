// Reads the running GameManager and its Timer; the countdown is reported per
// whole second, since a value per frame would drown the trace.
#include "mission/MissionTrace.h"

#include <cmath>

#include "mission/GameManager.h"
#include "mission/Timer.h"

namespace game {

namespace {
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string NameOf(const eng::Ref<eng::GameObject>& o) { return o ? Quote(o->name()) : "null"; }
}  // namespace

std::vector<MissionTrace::Entry> MissionTrace::Changes() {
  std::vector<Entry> out;
  GameManager* gm = GameManager::instance.get();
  // Leaves last_ untouched, so a mission that follows reports just the values that differ from the
  // last ones sent.
  if (!gm) return out;
  std::vector<Entry> now = {
      {"level", std::to_string(gm->currentLevel)},
      {"objCount", std::to_string(gm->objCount)},
      {"objective", NameOf(gm->activeObjective)},
      {"stage", NameOf(gm->activePlayer)},
      {"activePlayerCount", std::to_string(gm->activePlayerCount)},
      {"gameOver", gm->gameOver ? "true" : "false"},
      {"outcome", gm->outcome < 0 ? "null" : (gm->outcome == 1 ? "\"win\"" : "\"lose\"")},
  };
  // The countdown is looked up beside the hub; without one, its two keys are simply absent.
  if (auto timer = gm->GetComponent<Timer>()) {
    // Rounded up, 59.2 and 59.9 both read 60, so the entry changes about once a second.
    now.emplace_back("timeLeft", std::to_string(static_cast<long>(std::ceil(timer->timeLeft))));
    now.emplace_back("stop", timer->stop ? "true" : "false");
  }
  for (auto& [key, value] : now) {
    auto it = last_.find(key);
    if (it != last_.end() && it->second == value) continue;
    last_[key] = value;
    out.emplace_back(key, value);
  }
  return out;
}

}  // namespace game
