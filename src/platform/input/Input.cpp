// Engine keys and pointer axes. Keys held by the device and keys held by a
// script are kept apart so a script's release never cancels a real press; a
// press that goes down and up between two frames is latched so it still
// reads as one "down" frame.
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"

namespace eng {
namespace detail {

// Gathers device and simulated input and turns it into one snapshot per frame. SetDeviceKey,
// SimulateKey and SetScreenButton change held states and latches, while movement and scrolling add
// to pending sums; SnapshotInput then moves these into the current, previous and per-frame values.
// Key and button queries compare current with previous to find edges. All of it shares one static
// state, built on first use and reached here without a lock, so feeding, snapshot and queries must
// not run at the same time.
InputStateData& InputState() {
  static InputStateData s;
  return s;
}

void ResetInputState() { InputState() = InputStateData{}; }

// Lets pad fields be reached by name through member pointers. In each row one pointer is set and
// the other null: the first for sticks and triggers, the second for buttons and "connected". Code
// using a row must test which one it has.
const std::vector<PadField>& PadFields() {
  static const std::vector<PadField> fields = {
      {"connected", nullptr, &PadState::connected},
      {"leftX", &PadState::leftX, nullptr},         {"leftY", &PadState::leftY, nullptr},
      {"rightX", &PadState::rightX, nullptr},       {"rightY", &PadState::rightY, nullptr},
      {"leftTrigger", &PadState::leftTrigger, nullptr}, {"rightTrigger", &PadState::rightTrigger, nullptr},
      {"a", nullptr, &PadState::a},                 {"b", nullptr, &PadState::b},
      {"x", nullptr, &PadState::x},                 {"y", nullptr, &PadState::y},
      {"leftShoulder", nullptr, &PadState::leftShoulder}, {"rightShoulder", nullptr, &PadState::rightShoulder},
      {"start", nullptr, &PadState::start},         {"back", nullptr, &PadState::back},
      {"dpadUp", nullptr, &PadState::dpadUp},       {"dpadDown", nullptr, &PadState::dpadDown},
      {"dpadLeft", nullptr, &PadState::dpadLeft},   {"dpadRight", nullptr, &PadState::dpadRight},
  };
  return fields;
}

void SetDeviceKey(KeyCode key, bool down) {
  auto i = static_cast<size_t>(key);
  // Slot 0 is KeyCode::None; it and values past the end are dropped before they can index the
  // arrays.
  if (i == 0 || i >= static_cast<size_t>(kKeyCount)) return;
  auto& s = InputState();
  // Only a change from up to down sets the latch, so repeated down events do not. Down and up
  // before one snapshot leave device false and latch true: the key reads held for one frame and
  // released in the next.
  if (down && !s.device[i]) s.latch[i] = true;
  s.device[i] = down;
}

// Meant to run once per frame: a second call would copy cur into prev and wipe out the frame's
// edges.
void SnapshotInput() {
  auto& s = InputState();
  // Must come before cur is rebuilt, or both would hold the same values and no edge would ever
  // show.
  s.prev = s.cur;
  // Plain ors over whole arrays (no short cut per key), so the compiler can
  // take many keys at a time: this runs every frame over every key.
  for (size_t i = 0; i < s.cur.size(); ++i) s.cur[i] = s.device[i] | s.simulated[i] | s.latch[i];
  s.latch.fill(false);
  for (auto& [name, b] : s.screenButtons) {
    b.prev = b.cur;
    b.cur = b.screen || b.latch;
    b.latch = false;
  }
  // Movement from several events has been summed in the pending value; it is handed to this frame
  // and the sum starts again at zero.
  s.frameDelta = s.pendingDelta;
  s.pendingDelta = {};
  s.frameScroll = s.pendingScroll;
  s.pendingScroll = 0;
  s.frameTouches.clear();
  for (auto it = s.touches.begin(); it != s.touches.end();) {
    // Copied before the stored touch is changed, so the frame sees the phase and movement as
    // reported. An ended touch is thus seen for one frame and then erased; the others rest as
    // Stationary until something updates them.
    s.frameTouches.push_back(it->second);
    if (it->second.phase == Touch::Phase::Ended) {
      it = s.touches.erase(it);
    } else {
      it->second.phase = Touch::Phase::Stationary;
      it->second.deltaPosition = {};
      ++it;
    }
  }
  // In finger order, so the order does not depend on the device's own ids.
  std::stable_sort(s.frameTouches.begin(), s.frameTouches.end(),
                   [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
  // While the flag is set, the scripted pad overwrites whatever the pad held, at every snapshot.
  if (s.scriptPadSet) s.pad = s.scriptPad;
}

}  // namespace detail

namespace {

using detail::InputState;

// Indexed by the KeyCode value, so the order must follow the enum. The assertion below catches a
// wrong count, but not two names swapped.
const char* const kNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1", "F2",
    "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Mouse0", "Mouse1", "Mouse2", "Keypad0",
    "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "RightAlt", "Delete", "Home", "End", "PageUp", "PageDown"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::Count));

std::string Lower(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

size_t Index(KeyCode k) { return static_cast<size_t>(k); }
// Leaves out None and Count, so Cur and Prev read false for them instead of touching the arrays.
bool Valid(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

// Reading input installs the module, so edges are computed from the next frame on.
void EnsureModule() { InputModule::Ensure(); }

bool Cur(KeyCode k) { return Valid(k) && InputState().cur[Index(k)]; }
bool Prev(KeyCode k) { return Valid(k) && InputState().prev[Index(k)]; }

// Engine buttons: each is held while any of its keys is.
struct ButtonDef {
  const char* name;
  // A button with one key fills the second slot with None, which reads as not held.
  KeyCode keys[2];
};
const ButtonDef kButtons[] = {
    {"Fire1", {KeyCode::Mouse0, KeyCode::LeftControl}}, {"Fire2", {KeyCode::Mouse1, KeyCode::LeftAlt}},
    {"Fire3", {KeyCode::Mouse2, KeyCode::LeftShift}},   {"Jump", {KeyCode::Space, KeyCode::None}},
    {"Submit", {KeyCode::Return, KeyCode::None}},       {"Cancel", {KeyCode::Escape, KeyCode::None}},
};

// The match is exact, case included, unlike the lookup of key names; null means no such button.
const ButtonDef* FindButton(const std::string& name) {
  for (const auto& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

bool IsPointer(KeyCode k) { return k == KeyCode::Mouse0 || k == KeyCode::Mouse1 || k == KeyCode::Mouse2; }

// Held by one of its keys or by an on-screen control (current or previous
// frame). A pointer button counts only while the cursor is locked: a free
// click or a touch (which reads as the primary button) is a finger on some
// on-screen control, and must not also pull a trigger.
bool ButtonHeld(const ButtonDef& b, bool (*read)(KeyCode)) {
  const auto& screen = InputState().screenButtons;
  auto it = screen.find(b.name);
  // The reader passed in also tells which frame is wanted, so keys and on-screen state come from
  // the same one.
  bool onScreen = it != screen.end() && (read == Cur ? it->second.cur : it->second.prev);
  auto key = [&](KeyCode k) { return read(k) && (!IsPointer(k) || Application::cursorLocked()); };
  return key(b.keys[0]) || key(b.keys[1]) || onScreen;
}

// Other numbers become None, so queries for them read false and SimulateKey ignores them.
KeyCode MouseKey(int button) {
  switch (button) {
    case 0: return KeyCode::Mouse0;
    case 1: return KeyCode::Mouse1;
    case 2: return KeyCode::Mouse2;
    default: return KeyCode::None;
  }
}

}  // namespace

KeyCode KeyCodeFromName(const std::string& name) {
  std::string l = Lower(name);
  // Starts after None, so "none" matches nothing and ends as None like an unknown name. "7"
  // matches no name either and becomes Alpha0 + 7, which needs the digit keys to stay consecutive
  // in the enum.
  for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
    if (Lower(kNames[i]) == l) return static_cast<KeyCode>(i);
  // Single digits and a few common spellings.
  if (l.size() == 1 && std::isdigit(static_cast<unsigned char>(l[0])))
    return static_cast<KeyCode>(Index(KeyCode::Alpha0) + static_cast<size_t>(l[0] - '0'));
  if (l == "enter") return KeyCode::Return;
  if (l == "esc") return KeyCode::Escape;
  if (l == "up") return KeyCode::UpArrow;
  if (l == "down") return KeyCode::DownArrow;
  if (l == "left") return KeyCode::LeftArrow;
  if (l == "right") return KeyCode::RightArrow;
  return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
  auto i = Index(key);
  return i < static_cast<size_t>(KeyCode::Count) ? kNames[i] : "None";
}

bool Input::GetKey(KeyCode key) {
  EnsureModule();
  return Cur(key);
}
bool Input::GetKeyDown(KeyCode key) {
  EnsureModule();
  // Held now but not in the previous snapshot, so it stays true for the whole frame however often
  // it is asked.
  return Cur(key) && !Prev(key);
}
bool Input::GetKeyUp(KeyCode key) {
  EnsureModule();
  return !Cur(key) && Prev(key);
}

float Input::GetAxis(const std::string& name) {
  EnsureModule();
  auto& s = InputState();
  float v = 0;
  // A movement of 25 pixels reads as 2.5.
  if (name == "Mouse X") v = s.frameDelta.x * 0.1f;
  else if (name == "Mouse Y") v = s.frameDelta.y * 0.1f;
  else if (name == "Mouse ScrollWheel") v = s.frameScroll * 0.1f;
  else if (const ButtonDef* b = FindButton(name)) v = ButtonHeld(*b, Cur) ? 1.0f : 0.0f;
  // Added to whatever was read above: Fire1 held with a simulated 0.5 gives 1.5, and a name that
  // is no engine axis gives just the simulated value.
  auto it = s.simulatedAxes.find(name);
  if (it != s.simulatedAxes.end()) v += it->second;
  return v;
}

bool Input::GetButton(const std::string& name) {
  EnsureModule();
  const ButtonDef* b = FindButton(name);
  return b && ButtonHeld(*b, Cur);
}
bool Input::GetButtonDown(const std::string& name) {
  EnsureModule();
  const ButtonDef* b = FindButton(name);
  // Compares the button as a whole: pressing LeftControl while Mouse0 already holds Fire1 is no
  // second press.
  return b && ButtonHeld(*b, Cur) && !ButtonHeld(*b, Prev);
}
bool Input::GetButtonUp(const std::string& name) {
  EnsureModule();
  const ButtonDef* b = FindButton(name);
  return b && !ButtonHeld(*b, Cur) && ButtonHeld(*b, Prev);
}

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }

Vector3 Input::mousePosition() {
  EnsureModule();
  auto p = InputState().pointer;
  return {p.x, p.y, 0};
}
Vector2 Input::mouseDelta() {
  EnsureModule();
  return InputState().frameDelta;
}
float Input::mouseScrollDelta() {
  EnsureModule();
  return InputState().frameScroll;
}

int Input::touchCount() {
  EnsureModule();
  return static_cast<int>(InputState().frameTouches.size());
}
Touch Input::GetTouch(int index) {
  EnsureModule();
  const auto& t = InputState().frameTouches;
  // An index out of range gives a default Touch, which looks like finger 0 just beginning, so
  // callers should stay below touchCount.
  if (index < 0 || static_cast<size_t>(index) >= t.size()) return {};
  return t[static_cast<size_t>(index)];
}

bool Input::anyKey() {
  EnsureModule();
  const auto& c = InputState().cur;
  return std::any_of(c.begin(), c.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
  EnsureModule();
  const auto& s = InputState();
  // Compared key by key, so a new press counts even while other keys are held.
  for (size_t i = 0; i < s.cur.size(); ++i)
    if (s.cur[i] && !s.prev[i]) return true;
  return false;
}

void Input::SimulateKey(KeyCode key, bool down) {
  EnsureModule();
  if (!Valid(key)) return;
  auto& s = InputState();
  // Works like SetDeviceKey on a separate array, but shares the latch, so a short simulated press
  // is also seen for one frame.
  if (down && !s.simulated[Index(key)]) s.latch[Index(key)] = true;
  s.simulated[Index(key)] = down;
}

void Input::SimulateMouseButton(int button, bool down) { SimulateKey(MouseKey(button), down); }

void Input::SimulateMouseMove(Vector2 pos) {
  EnsureModule();
  auto& s = InputState();
  // A NaN or infinity stored in the pointer would spoil the deltas of later moves too.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  // Taken against the old pointer, so it must precede the assignment. Moves within a frame add up:
  // x from 10 to 15 and then 12 gives 5 - 3 = 2.
  s.pendingDelta = s.pendingDelta + (pos - s.pointer);
  s.pointer = pos;
}

void Input::SimulateAxis(const std::string& name, float value) {
  EnsureModule();
  auto& s = InputState();
  // Zero removes the entry, as does a value that is not finite, so the map holds only axes that
  // add something.
  if (value == 0 || !std::isfinite(value)) s.simulatedAxes.erase(name);
  else s.simulatedAxes[name] = value;
}

void Input::SetScreenButton(const std::string& name, bool down) {
  EnsureModule();
  // Tested first, because the lookup below creates an entry for a name it does not hold.
  if (!FindButton(name)) return;
  auto& b = InputState().screenButtons[name];
  if (down && !b.screen) b.latch = true;
  b.screen = down;
}

void Input::SimulateScroll(float notches) {
  EnsureModule();
  // Calls within one frame add up until the next snapshot takes the sum.
  if (std::isfinite(notches)) InputState().pendingScroll += notches;
}

// Clears prev along with cur, so keys held at the reset do not show up as released in the next
// frame.
void Input::ResetAll() {
  auto& s = InputState();
  s.simulated.fill(false);
  s.device.fill(false);
  s.latch.fill(false);
  s.cur.fill(false);
  s.prev.fill(false);
  s.simulatedAxes.clear();
  s.screenButtons.clear();
  s.pendingDelta = s.frameDelta = {};
  s.pendingScroll = s.frameScroll = 0;
  s.touches.clear();
  s.frameTouches.clear();
  s.scriptPad = {};
  s.scriptPadSet = false;
}

}  // namespace eng
