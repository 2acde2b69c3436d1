// The desktop's bindings of the game's input names: which keys, pointer
// buttons and pad controls stand for each name, read from one data file
// (assets/input/bindings.txt) so the engine itself knows no name. Scripted
// hands (input scripts, the bot) hold names the same way. Nothing here feeds
// the virtual input: the on-screen control that stands for a name asks, and
// presses itself only while it is shown (BoundControl).
#pragma once

#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace eng {

struct InputBinding {
  enum class Kind { Button, Axis };
  Kind kind = Kind::Button;
  std::string name;
  std::string label;                  // what the input does, for the controls table
  std::vector<KeyCode> keys;          // a button: any of them holds it ("keys="); an axis: "positive="
  std::vector<KeyCode> negative;      // an axis: keys that push it to -1
  std::vector<KeyCode> pointer;       // pointer buttons, counted only while the cursor is locked
  std::vector<std::string> pad;       // pad controls (see the file's header)
  std::vector<std::string> padNegative;
  int line = 0;
};

class InputBindings {
 public:
  // Replaces the bindings; on a bad entry nothing changes and `error` is
  // "FILE:LINE: why". `path` as for ReadAssetFile (relative: below the assets).
  static bool Load(const std::string& path, std::string& error);
  static bool LoadText(const std::string& text, const std::string& nameForMessages, std::string& error);
  static void Clear();
  static const std::vector<InputBinding>& All();
  static const InputBinding* Find(const std::string& name);

  // Devices and scripted hands together, as of this frame's snapshot.
  static bool Held(const std::string& name);
  static bool Pressed(const std::string& name);   // went down this frame
  static bool Released(const std::string& name);  // went up this frame
  static float Axis(const std::string& name);    // -1..1

  // Scripted hands: hold a name or push an axis, as a key or a stick would.
  // Seen from the next input snapshot; a hold released again before it is
  // still seen for one frame.
  static void Hold(const std::string& name, bool down);
  static void SetAxis(const std::string& name, float value);

  // The controls table (Markdown) written from the bindings: the README's.
  static std::string ControlsTable();
};

// An on-screen control standing for bound names. Registered while it is
// live, it is asked once per frame in the input phase, after the devices'
// snapshot and before the virtual input's, so a key pressed in a frame is
// read by the game in that same frame.
class BoundControl {
 public:
  virtual ~BoundControl() = default;
  virtual void FeedFromBindings() = 0;

  static void Add(BoundControl* control);
  static void Remove(BoundControl* control);
};

}  // namespace eng
