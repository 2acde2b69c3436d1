// Writes one JSON line per frame for tests and bots: the frame, game time,
// time scale, active scene, the objects that changed state, store changes,
// log lines and the mission values that changed in that frame. "order" repeats
// the object changes, store writes, log lines and host calls of the frame in
// the order they happened. Lines are flushed each frame so a reader can follow
// a running game.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mission/MissionTrace.h"

namespace eng {
class Engine;
}

namespace game {

class TraceWriter {
 public:
  // False (and a log line) when the file cannot be opened for writing.
  bool Open(const std::string& path);
  ~TraceWriter();
  bool isOpen() const { return file_ != nullptr; }

  void OnStore(const std::string& what, const std::string& key, int value);
  void OnLog(bool error, const std::string& text);
  void OnHost(const std::string& what, const std::string& target, const std::string& method,
              const std::string& text);
  // Called after each frame.
  void WriteFrame(eng::Engine& engine, const std::string& sceneName);

 private:
  std::FILE* file_ = nullptr;
  std::vector<std::string> store_;  // JSON objects, already encoded
  std::vector<std::string> log_;
  std::vector<std::string> host_;
  std::vector<std::pair<std::uint64_t, std::string>> order_;  // sequence, JSON object
  MissionTrace mission_;
};

}  // namespace game
