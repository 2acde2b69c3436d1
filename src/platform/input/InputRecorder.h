// Writes a run as an input script that replays it: where it started (seed,
// store, screen, first scene), then each frame what reached the engine's
// input (keys and pointer buttons, the pointer and its motion, the wheel,
// touches, the game controller) and how long the frame was. Values are
// taken from the input snapshot after the devices were read, so a replay that
// feeds them back before its own snapshot sees the same frame, to the bit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class Engine;

class InputRecorder {
 public:
  struct Start {
    std::uint32_t seed = 0;  // the engine's seed when the run began
    std::string scene;       // the first scene
  };

  InputRecorder();
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // False, with the reason in `error`, when the file cannot be written.
  bool Open(const std::string& path, std::string& error);
  // Writes where the run starts (the current store, the screen) and records
  // every frame of `engine` from its next one. The recorder must outlive the
  // engine's frames, or be finished first.
  void Attach(Engine& engine, const Start& start);
  // Ends the script with a "quit" in the last frame recorded and closes it.
  void Finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
