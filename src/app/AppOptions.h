// The game's command line: what a player, a test or a bot can ask of one run.
// Parsing is separate from running so the usage rules are testable without
// starting the engine.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace game {

struct AppOptions {
  bool headless = false;
  std::string scene;        // empty: build index 0
  int level = -1;           // -1: keep the stored "CurrentLevel"
  std::string store;        // empty: the user's data folder
  long frames = -1;         // -1: until the player quits
  std::string inputScript;
  std::string record;       // write the run's input as a replayable input script
  std::string trace;
  std::string screenshot;
  std::string host;          // empty: "jni" inside a Java VM, else "none"
  std::optional<std::uint32_t> seed;
  bool autoplay = false;     // the bot plays the level
  bool gles = false;         // OpenGL ES 3.0, as on a phone
  bool career = false;       // with autoplay: levels 0 to 9 in order from a fresh store
  // Window size in pixels (and the screen size of a headless run), "WxH".
  int windowWidth = 1280, windowHeight = 720;
  bool controls = false;     // print the controls table from the bindings file and stop
};

// Fills `out` from the arguments. Returns -1 to go on running, or the exit
// code to stop with: 0 after --help, 2 after a usage error (the message and
// the usage are written to `err`).
// "1280x720" -> 1280, 720; false (outputs untouched) for anything else or a
// side outside 160..8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

int ParseOptions(int argc, char** argv, AppOptions& out, std::ostream& log, std::ostream& err);

}  // namespace game
