// Timed input for headless and windowed runs: bots, tests and demos drive the
// game from a text file of "<seconds> <verb> args..." lines. Seconds are
// unscaled time since the run started, so a paused game (time scale 0) still
// advances the script. Every line is checked when the script is loaded, so a
// bad line stops the run before it starts, naming its line number. A run
// recorded with InputRecorder is a script too: it also says where the run
// started and how long each frame was, so it replays to the same game.
#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Engine;

// Core verbs (a NAME is held like a key bound to it: the on-screen control
// that feeds NAME presses itself, and nothing happens while it is hidden):
//   press NAME / release NAME     input held / released
//   tap NAME                      press, release next frame
//   axis NAME VALUE               input axis pushed to VALUE (-1..1)
//   key KEYNAME down|up           engine key (KeyCode name, e.g. Space, A, Mouse0)
//   mouse X Y                     pointer to canvas pixels (1280x720, top-left)
//   button N down|up              pointer button 0..2
//   scroll V                      wheel notches
//   quit                          Application::Quit()
// Verbs of recorded runs, exact to the bit (engine pixels, origin bottom-left):
//   pointer X Y DX DY             pointer at (X, Y), having moved DX, DY this frame
//   touch ID began|moved|ended X Y DX DY   finger ID at (X, Y), moved DX, DY this frame
//   pad FIELD VALUE               game controller: leftX ... rightTrigger (-1..1),
//                                 a, b, x, y, leftShoulder, rightShoulder, start,
//                                 back, dpadUp/Down/Left/Right, connected (0 or 1)
//   frametime SECONDS             the frames after this one last SECONDS (read by
//                                 the runner through frameTime())
//   screen W H                    screen size of a headless run (a window keeps its own)
// Where the run starts, only at time 0, applied by ApplySetup before the first scene:
//   seed N                        the engine's random seed
//   storeclear / store KEY VALUE  the store emptied / one stored value
//   scene NAME                    the first scene (read by the runner: startScene())
// Names with spaces ("Mouse X") may be written in double quotes.
class InputScript {
 public:
  InputScript();
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;

  bool Load(const std::string& path, std::string& error);  // error: "FILE:12: ..."
  bool LoadText(const std::string& text, const std::string& nameForMessages, std::string& error);
  // Installs a module that fires the due steps at the start of each frame,
  // before the input snapshot, so a step at time t is seen in that frame.
  // The script must outlive the engine, or be detached first.
  void Attach(Engine& engine);
  void Detach();
  bool finished() const;
  size_t stepCount() const;

  // Runs the time-0 lines that say where the run starts (seed, store,
  // screen) on `engine`, the current store and the screen.
  void ApplySetup(Engine& engine);
  // The first scene the script names, or "".
  std::string startScene() const;
  // The seed the script sets, if it does.
  std::optional<std::uint32_t> seed() const;
  // The script sets the store (it was recorded).
  bool setsStore() const;
  // The frame length asked for by the last "frametime" line fired, or 0 when
  // none has been (the runner then keeps its own).
  double frameTime() const;

  using Check = std::function<std::string(const std::vector<std::string>& args)>;  // "" = ok, else why
  using Run = std::function<void(const std::vector<std::string>& args)>;
  // Registers (or replaces) a verb; args exclude the time and the verb.
  static void AddVerb(const std::string& verb, Check check, Run run);
  static bool HasVerb(const std::string& verb);

  // Splits a line into words, honouring double quotes; exposed for verbs.
  static std::vector<std::string> Split(const std::string& line);
  // One line of a text file in this style (the bindings file shares it): a
  // trailing CR and a '#' comment outside quotes dropped, then split. False
  // when its quotes do not balance.
  static bool SplitLine(std::string line, std::vector<std::string>& words);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
