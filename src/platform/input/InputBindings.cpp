// Bindings file parsing, the per-frame snapshot of bound names and the list
// of on-screen controls that stand for them. The file is read whole and
// checked line by line before anything is replaced, so a bad entry leaves
// the previous bindings in place and names its line.
#include "platform/input/InputBindings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputState.h"

namespace eng {
namespace {

using detail::InputState;
using detail::PadState;

// The table is built on first use and lives until exit. LoadText and Clear replace or empty its
// contents, so a pointer to an entry lasts only until the next of those calls.
std::vector<InputBinding>& Table() {
  static std::vector<InputBinding> table;
  return table;
}
// Bumped whenever the table changes, so resolved pointers into it are redone.
unsigned g_tableGeneration = 1;

// Pad controls by name: buttons, triggers and stick directions read 0..1,
// whole sticks -1..1 (up and right positive).
struct PadControl {
  const char* name;
  // Marks a control whose reading carries a sign. ParsePad uses it to refuse such a control where
  // only a single direction makes sense.
  bool wholeStick;
  std::function<float(const PadState&)> read;
};

float B(bool b) { return b ? 1.0f : 0.0f; }

// These names are what the bindings file spells, matched exactly, case included. With the left
// stick at x = -0.6, "LeftX-" reads 0.6, "LeftX+" reads 0 and "LeftX" reads -0.6.
const std::vector<PadControl>& PadControls() {
  static const std::vector<PadControl> controls = {
      {"A", false, [](const PadState& p) { return B(p.a); }},
      {"B", false, [](const PadState& p) { return B(p.b); }},
      {"X", false, [](const PadState& p) { return B(p.x); }},
      {"Y", false, [](const PadState& p) { return B(p.y); }},
      {"LeftShoulder", false, [](const PadState& p) { return B(p.leftShoulder); }},
      {"RightShoulder", false, [](const PadState& p) { return B(p.rightShoulder); }},
      {"Start", false, [](const PadState& p) { return B(p.start); }},
      {"Back", false, [](const PadState& p) { return B(p.back); }},
      {"DpadUp", false, [](const PadState& p) { return B(p.dpadUp); }},
      {"DpadDown", false, [](const PadState& p) { return B(p.dpadDown); }},
      {"DpadLeft", false, [](const PadState& p) { return B(p.dpadLeft); }},
      {"DpadRight", false, [](const PadState& p) { return B(p.dpadRight); }},
      {"LeftTrigger", false, [](const PadState& p) { return p.leftTrigger; }},
      {"RightTrigger", false, [](const PadState& p) { return p.rightTrigger; }},
      {"LeftX+", false, [](const PadState& p) { return std::max(0.0f, p.leftX); }},
      {"LeftX-", false, [](const PadState& p) { return std::max(0.0f, -p.leftX); }},
      {"LeftY+", false, [](const PadState& p) { return std::max(0.0f, p.leftY); }},
      {"LeftY-", false, [](const PadState& p) { return std::max(0.0f, -p.leftY); }},
      {"RightX+", false, [](const PadState& p) { return std::max(0.0f, p.rightX); }},
      {"RightX-", false, [](const PadState& p) { return std::max(0.0f, -p.rightX); }},
      {"RightY+", false, [](const PadState& p) { return std::max(0.0f, p.rightY); }},
      {"RightY-", false, [](const PadState& p) { return std::max(0.0f, -p.rightY); }},
      {"LeftX", true, [](const PadState& p) { return p.leftX; }},
      {"LeftY", true, [](const PadState& p) { return p.leftY; }},
      {"RightX", true, [](const PadState& p) { return p.rightX; }},
      {"RightY", true, [](const PadState& p) { return p.rightY; }},
  };
  return controls;
}

const PadControl* FindPad(const std::string& name) {
  for (const auto& c : PadControls())
    if (name == c.name) return &c;
  return nullptr;
}

bool KeyHeld(KeyCode k) { return k != KeyCode::None && InputState().cur[static_cast<size_t>(k)]; }

bool AnyKey(const std::vector<KeyCode>& keys) { return std::any_of(keys.begin(), keys.end(), KeyHeld); }

// Reads 0 without a pad and for a name not in the list, so callers can add or compare the result
// unchecked.
float PadRead(const std::string& name) {
  const PadState& pad = InputState().pad;
  const PadControl* c = pad.connected ? FindPad(name) : nullptr;
  return c ? c->read(pad) : 0.0f;
}

bool DeviceHeld(const InputBinding& b) {
  if (AnyKey(b.keys)) return true;
  if (Application::cursorLocked() && AnyKey(b.pointer)) return true;
  // No pad, nothing to read: skips the look-up of every control by name.
  if (!InputState().pad.connected) return false;
  // Triggers and stick directions become buttons here: 0.6 holds the name, exactly 0.5 does not.
  // Digital buttons read 0 or 1 and pass the same test.
  return std::any_of(b.pad.begin(), b.pad.end(), [](const std::string& c) { return PadRead(c) > 0.5f; });
}

// Opposite sides cancel, and the sum is left unclamped: a positive key with a stick at 0.5 gives
// 1.5. Axis adds the scripted hand before it clamps, so a hand at -1 then brings the result to
// 0.5, not 0.
float DeviceAxis(const InputBinding& b) {
  float v = 0;
  if (AnyKey(b.keys)) v += 1;
  if (AnyKey(b.negative)) v -= 1;
  // Without a pad every control reads 0, which would leave v as it is.
  if (!InputState().pad.connected) return v;
  for (const auto& c : b.pad) v += PadRead(c);
  for (const auto& c : b.padNegative) v -= PadRead(c);
  return v;
}

// The finite test comes first because std::clamp would pass a NaN through. Infinities also become
// 0 rather than the nearest end of the range.
float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

// ------------------------------------------------------------------ parsing

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece has no comma after it, so it is added here even when empty. "A,,B" gives three
  // pieces and "A," gives two, which leaves a stray comma for the callers to judge instead of
  // dropping it silently.
  out.push_back(cur);
  return out;
}

std::string ParseKeys(const std::string& field, const std::string& value, std::vector<KeyCode>& out) {
  for (const auto& k : SplitList(value)) {
    const KeyCode code = KeyCodeFromName(k);
    // None doubles as the answer for an unknown name. Keys read before the bad one are already in
    // `out`, which does no harm because LoadText drops the whole entry on an error.
    if (code == KeyCode::None) return field + ": unknown key \"" + k + "\"";
    out.push_back(code);
  }
  return "";
}

std::string ParsePointer(const std::string& value, std::vector<KeyCode>& out) {
  for (const auto& k : SplitList(value)) {
    const KeyCode code = KeyCodeFromName(k);
    if (code != KeyCode::Mouse0 && code != KeyCode::Mouse1 && code != KeyCode::Mouse2)
      return "pointer: expected Mouse0, Mouse1 or Mouse2, got \"" + k + "\"";
    out.push_back(code);
  }
  return "";
}

std::string ParsePad(const std::string& field, const std::string& value, bool sticksAllowed,
                     std::vector<std::string>& out) {
  for (const auto& c : SplitList(value)) {
    const PadControl* pad = FindPad(c);
    if (!pad) return field + ": unknown pad control \"" + c + "\"";
    // A button only tests for more than 0.5, so a whole stick would answer to one direction alone.
    // In "padnegative" its signed value would be subtracted, turning the stick's direction round.
    if (pad->wholeStick && !sticksAllowed)
      return field + ": " + c + " is a whole stick; take " + c + "+ or " + c + "- here";
    out.push_back(c);
  }
  return "";
}

// One entry from the words of its line; "" when it reads.
std::string ParseEntry(const std::vector<std::string>& words, InputBinding& b) {
  // `words` must hold at least one word; LoadText skips lines that have none.
  if (words[0] == "button") b.kind = InputBinding::Kind::Button;
  else if (words[0] == "axis") b.kind = InputBinding::Kind::Axis;
  else return "expected button or axis, got \"" + words[0] + "\"";
  if (words.size() < 2 || words[1].empty()) return "missing the input's name after " + words[0];
  // Catches a forgotten name, as in "button keys=Space", where the first field would otherwise
  // become the name. It follows that no input name can contain "=".
  if (words[1].find('=') != std::string::npos) return "missing the input's name before " + words[1];
  b.name = words[1];
  const bool axis = b.kind == InputBinding::Kind::Axis;
  // Each field may appear once per entry; several keys or controls go into one value, separated by
  // commas.
  std::set<std::string> seen;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The split is at the first "=", so a label may contain more of them: "label=A=B" gives the
    // label "A=B".
    const size_t eq = w.find('=');
    if (eq == std::string::npos || eq == 0) return "expected FIELD=VALUE, got \"" + w + "\"";
    const std::string field = w.substr(0, eq), value = w.substr(eq + 1);
    if (!seen.insert(field).second) return field + " given twice";
    if (value.empty()) return field + ": empty value";
    std::string why;
    // A button's "keys" and an axis's "positive" share b.keys, which is why DeviceAxis counts that
    // list as the +1 side. A field that belongs to the other kind falls through to the
    // unknown-field error.
    if ((field == "keys" && !axis) || (field == "positive" && axis)) why = ParseKeys(field, value, b.keys);
    else if (field == "negative" && axis) why = ParseKeys(field, value, b.negative);
    else if (field == "pointer" && !axis) why = ParsePointer(value, b.pointer);
    else if (field == "pad") why = ParsePad(field, value, axis, b.pad);
    else if (field == "padnegative" && axis) why = ParsePad(field, value, false, b.padNegative);
    else if (field == "label") b.label = value;
    else return "unknown field \"" + field + "\" for " + (axis ? "an axis" : "a button");
    if (!why.empty()) return why;
  }
  return "";
}

// ------------------------------------------------------------------ table

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::string KeyNames(const std::vector<KeyCode>& keys) {
  std::vector<std::string> names;
  for (KeyCode k : keys) names.emplace_back(KeyCodeName(k));
  return Join(names, " or ");
}

std::string PointerNames(const std::vector<KeyCode>& keys) {
  std::vector<std::string> names;
  for (KeyCode k : keys)
    names.emplace_back(k == KeyCode::Mouse0 ? "left button" : k == KeyCode::Mouse1 ? "right button" : "middle button");
  // With no pointer buttons the cell stays blank, without the note about the cursor.
  return names.empty() ? "" : Join(names, " or ") + " (cursor locked)";
}

// With both sides given this reads "A / D". A lone positive side stands by itself, a lone negative
// one becomes "A / -", and with neither the result is empty.
std::string SidedNames(const std::string& negative, const std::string& positive) {
  if (negative.empty()) return positive;
  return negative + " / " + (positive.empty() ? "-" : positive);
}

}  // namespace

// ------------------------------------------------------------------ loading

bool InputBindings::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadAssetFile(path, text, error)) return false;
  return LoadText(text, path, error);
}

bool InputBindings::LoadText(const std::string& text, const std::string& name, std::string& error) {
  // Entries gather in a local table, so each early return leaves the live one as it was. A text
  // without entries still succeeds and unbinds everything.
  std::vector<InputBinding> table;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto fail = [&](const std::string& why) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    std::vector<std::string> words;
    if (!InputScript::SplitLine(line, words)) return fail("unbalanced quote");
    // The line was counted before this skip, so the numbers in messages match the file.
    if (words.empty()) continue;
    InputBinding b;
    b.line = number;
    if (std::string why = ParseEntry(words, b); !why.empty()) return fail(why);
    // Names are unique across buttons and axes alike, so Find has one answer for each name.
    for (const auto& other : table)
      if (other.name == b.name) return fail("\"" + b.name + "\" is bound already on line " + std::to_string(other.line));
    table.push_back(std::move(b));
  }
  // This ends the life of the old entries. The new generation makes SnapshotBindings look its
  // pointers up again before it next follows them.
  Table() = std::move(table);
  ++g_tableGeneration;
  error.clear();
  return true;
}

void InputBindings::Clear() {
  // The per-name states in the input state stay. A name held only by a device goes up at the next
  // snapshot, and Released reports it.
  Table().clear();
  ++g_tableGeneration;
}

const std::vector<InputBinding>& InputBindings::All() { return Table(); }

// Null for an unbound name. The pointer must not be kept across a Load, LoadText or Clear.
const InputBinding* InputBindings::Find(const std::string& name) {
  for (const auto& b : Table())
    if (b.name == name) return &b;
  return nullptr;
}

// ------------------------------------------------------------------ reading

bool InputBindings::Held(const std::string& name) {
  // Ensure comes before the state is read, because constructing the module resets the input state.
  InputModule::Ensure();
  auto& bound = InputState().bound;
  // A plain find, so asking for an unknown name answers false without adding an entry for it.
  auto it = bound.find(name);
  return it != bound.end() && it->second.cur;
}

bool InputBindings::Pressed(const std::string& name) {
  InputModule::Ensure();
  auto& bound = InputState().bound;
  auto it = bound.find(name);
  return it != bound.end() && it->second.cur && !it->second.prev;
}

bool InputBindings::Released(const std::string& name) {
  InputModule::Ensure();
  auto& bound = InputState().bound;
  auto it = bound.find(name);
  return it != bound.end() && !it->second.cur && it->second.prev;
}

// Unlike the button queries, the value is worked out at each call, from the key snapshot, the pad
// and the scripted hands. A hand can push a name that has no binding; a name bound as a button
// gets only the hand's part.
float InputBindings::Axis(const std::string& name) {
  InputModule::Ensure();
  float v = 0;
  if (const InputBinding* b = Find(name); b && b->kind == InputBinding::Kind::Axis) v += DeviceAxis(*b);
  const auto& hands = InputState().handAxes;
  if (auto it = hands.find(name); it != hands.end()) v += it->second;
  return Clamp1(v);
}

void InputBindings::Hold(const std::string& name, bool down) {
  InputModule::Ensure();
  // Creates the state for a name not seen before. The changed size tells SnapshotBindings to
  // rebuild its walk.
  auto& b = InputState().bound[name];
  // Latches only on the change from up to down, so repeating Hold(name, true) while it is held
  // does not stretch the hold by a frame after release.
  if (down && !b.screen) b.latch = true;
  b.screen = down;
}

void InputBindings::SetAxis(const std::string& name, float value) {
  InputModule::Ensure();
  auto& hands = InputState().handAxes;
  const float v = Clamp1(value);
  // Zero removes the entry, so the map lists only axes being pushed. A value that is not finite
  // was turned into 0 and releases the axis too.
  if (v == 0) hands.erase(name);
  else hands[name] = v;
}

std::string InputBindings::ControlsTable() {
  std::string out = "| Input | Action | Keyboard | Mouse | Gamepad |\n|---|---|---|---|---|\n";
  for (const auto& b : Table()) {
    std::string keys, pad;
    if (b.kind == InputBinding::Kind::Axis) {
      keys = SidedNames(KeyNames(b.negative), KeyNames(b.keys));
      std::vector<std::string> sticks, plus;
      // FindPad cannot return null here, since ParsePad accepted each name. Sticks and triggers
      // are listed on their own, the rest paired with the negative side: "pad=LeftX,DpadRight
      // padnegative=DpadLeft" is written as "LeftX, DpadLeft / DpadRight".
      for (const auto& c : b.pad) (FindPad(c)->wholeStick || c.find("Trigger") != std::string::npos ? sticks : plus).push_back(c);
      std::string buttons = SidedNames(Join(b.padNegative, " or "), Join(plus, " or "));
      pad = Join(sticks, ", ");
      if (!buttons.empty()) pad += (pad.empty() ? "" : ", ") + buttons;
    } else {
      keys = KeyNames(b.keys);
      pad = Join(b.pad, " or ");
    }
    out += "| " + b.name + " | " + b.label + " | " + keys + " | " + PointerNames(b.pointer) + " | " + pad + " |\n";
  }
  return out;
}

// ------------------------------------------------------------------ controls

void BoundControl::Add(BoundControl* control) {
  InputModule::Ensure();
  auto& list = InputState().boundControls;
  // Adding a control twice keeps one entry, so it is fed once per frame and one Remove is enough.
  // The list does not own its controls, and the base destructor does not take them off it, so
  // Remove must come before a control is destroyed.
  if (std::find(list.begin(), list.end(), control) == list.end()) list.push_back(control);
}

void BoundControl::Remove(BoundControl* control) {
  auto& list = InputState().boundControls;
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

namespace detail {

void SnapshotBindings() {
  auto& s = InputState();
  // Resolving names is redone only when the table changed or a name was added, as Hold does; other
  // frames reuse the stored pairs of state and binding.
  if (s.boundWalkTable != g_tableGeneration || s.boundWalk.size() != s.bound.size()) {
    // try_emplace leaves existing states alone, so a name held across a reload keeps its history
    // and is not reported as pressed again.
    for (const auto& b : Table()) s.bound.try_emplace(b.name);
    s.boundWalk.clear();
    // The binding is null for names known only from scripted hands or dropped from the table. Such
    // names can still be held through Hold.
    for (auto& [name, state] : s.bound) s.boundWalk.emplace_back(&state, InputBindings::Find(name));
    s.boundWalkTable = g_tableGeneration;
  }
  for (auto [state, b] : s.boundWalk) {
    // The old value must be saved before the next line overwrites it, as Pressed and Released
    // compare the two.
    state->prev = state->cur;
    state->cur = state->screen || state->latch || (b && b->kind == InputBinding::Kind::Button && DeviceHeld(*b));
    // The latch counts for a single snapshot. After Hold down and up between two frames, `screen`
    // is false but the latch makes `cur` true once, and the following frame reads it as released.
    state->latch = false;
  }
}

void FeedBoundControls() {
  // A control may hide others (or itself) while it is fed: walk a copy and
  // skip the ones that left the list meanwhile.
  // The copy is kept between frames (a feed never feeds again, so one list
  // does), so settled frames allocate nothing.
  static std::vector<BoundControl*> controls;
  controls.assign(InputState().boundControls.begin(), InputState().boundControls.end());
  for (BoundControl* c : controls) {
    const auto& now = InputState().boundControls;
    // Only the address is compared until the control is found, so one that was removed and
    // destroyed is never followed. A control added during the walk is not in the copy and is first
    // fed next frame.
    if (std::find(now.begin(), now.end(), c) != now.end()) c->FeedFromBindings();
  }
}

}  // namespace detail

}  // namespace eng
