// Command-line parsing with CLI11. Values are checked here, before anything
// starts, so a bad value never reaches the engine half-way through a run.
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "platform/host/Host.h"

namespace game {

// Splits the text at the first x or X and needs at least one character on each side, so "1280x"
// and "x720" fail at once. A second x, as in "800x600x2", ends up in the height part and fails the
// digits check there.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto number = [](const std::string& s, int& out) {
    // Digits only, and at most five of them, so std::stoi can neither throw nor overflow: the
    // largest value it can meet is 99999, which the range check then rejects.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out >= 160 && out <= 8192;
  };
  // Both sides are parsed into locals first, so a good width with a bad height, such as "1280x50",
  // leaves the caller's values alone.
  int w = 0, h = 0;
  if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

// Most options write straight into `out`, and one that is not given keeps the value `out` came in
// with. Rules that span several options run after the parse, when the order of the arguments no
// longer matters; on a usage error `out` may already be partly filled.
int ParseOptions(int argc, char** argv, AppOptions& out, std::ostream& log, std::ostream& err) {
  CLI::App app{"The game: ten missions on foot, by car, tank, plane and helicopter.", "game"};
  app.add_flag("--headless", out.headless, "Run without a window or sound (tests, bots, benchmarks)");
  app.add_option("--scene", out.scene, "Start in this scene (by name) instead of build index 0");
  app.add_option("--level", out.level, "Play this level index (0 to 9); sets \"CurrentLevel\" for the run")
      ->check(CLI::Range(0, 9));
  app.add_option("--store", out.store, "Use this store file instead of the one in the user's data folder");
  // Zero passes and makes the run loop step no frame at all; the "no limit" value -1 cannot be
  // typed, only left as the default.
  app.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--input-script", out.inputScript, "Feed input from this file of timed steps")
      ->check(CLI::ExistingFile);
  app.add_option("--record", out.record,
                 "Write the run's input (keys, pointer, touches, pad) and frame times to this file, as an input "
                 "script that replays the run with --input-script");
  app.add_option("--trace", out.trace, "Write one JSON state line per frame to this file");
  app.add_option("--screenshot", out.screenshot, "Save the last frame to this PNG file (needs a window)");
  app.add_option("--host", out.host,
                 "Host: none; log:FILE to append each host action string; test to record them (the trace "
                 "shows them) and take messages from the input script; jni:CLASS for objects of the Java "
                 "class CLASS when a Java VM runs the game (the default there takes the class from "
                 "assets/host.json)")
      ->check([](const std::string& v) -> std::string {
        // A CLI11 check returns an empty string to accept a value and the error text to refuse it.
        if (v == "none" || v == "test") return "";
        if (v.rfind("log:", 0) == 0 && v.size() > 4) return "";
        if (v.rfind("jni:", 0) == 0) return eng::Host::CheckJavaClassName(v.substr(4));
        return "must be none, test, log:FILE or jni:CLASS";
      });
  app.add_flag("--gles", out.gles, "Draw through an OpenGL ES 3.0 context, as on a phone");
  app.add_flag("--autoplay", out.autoplay,
               "Let the bot play the level (--level, else the stored one) and print the result");
  auto* careerOpt = app.add_flag("--career", out.career,
                                 "With --autoplay: play levels 0 to 9 in order from a fresh store, moving on "
                                 "through the win dialog, and print one line per level and the final balance");
  std::string window;
  app.add_option("--window", window, "Window size in pixels, WxH (default 1280x720); sets the screen size headless too")
      ->check([](const std::string& v) -> std::string {
        // Only the verdict counts here; these two numbers are dropped and the text is parsed again
        // after the parse.
        int w = 0, h = 0;
        return ParseWindowSize(v, w, h) ? "" : "must be WIDTHxHEIGHT, each 160 to 8192 pixels";
      });
  app.add_flag("--controls", out.controls,
               "Print the desktop controls (assets/input/bindings.txt) as the README's table, and stop");
  std::uint32_t seed = 0;
  auto* seedOpt = app.add_option("--seed", seed, "Seed of the engine's random numbers");

  // CallForHelp derives from ParseError, so it has to be caught first, or --help would end as a
  // usage error with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    log << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "game: " << e.what() << "\n\n" << app.help();
    return 2;
  }
  // The count tells an explicit "--seed 0" from no seed at all, which leaves the optional empty.
  if (seedOpt->count() > 0) out.seed = seed;
  if (careerOpt->count() > 0 && (!out.autoplay || out.level >= 0 || !out.scene.empty())) {
    err << "game: --career needs --autoplay and plays every level from level 0, so it takes no --level or --scene\n\n"
        << app.help();
    return 2;
  }
  // The result can be ignored because the option's check has already accepted this text.
  if (!window.empty()) ParseWindowSize(window, out.windowWidth, out.windowHeight);
  if (out.headless && !out.screenshot.empty()) {
    err << "game: --screenshot needs a window; it cannot be combined with --headless\n\n" << app.help();
    return 2;
  }
  // Negative because 0 and up are exit codes: Main stops on any value >= 0.
  return -1;
}

}  // namespace game
