// Virtual buttons and axes, and the desktop mapping table that feeds them
// from keys, the pointer (only while the cursor is locked, so a mouse click
// on an on-screen control never also fires) and the first game controller.
// The table is the one place the default controls are decided; the README
// copies it.
#include "platform/input/VirtualInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "platform/core/Application.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"

namespace eng {
namespace {

using detail::InputState;
using detail::PadState;

bool Held(KeyCode k) { return k != KeyCode::None && InputState().cur[static_cast<size_t>(k)]; }

struct ButtonMap {
  const char* name;
  std::vector<KeyCode> keys;
  std::vector<KeyCode> lockedPointer;  // pointer buttons, only while the cursor is locked
  std::function<bool(const PadState&)> pad;
};

struct AxisMap {
  const char* name;
  std::vector<KeyCode> negative, positive;
  std::function<float(const PadState&)> pad;
};

const std::vector<ButtonMap>& Buttons() {
  static const std::vector<ButtonMap> table = {
      {"FireBullets", {KeyCode::Space}, {KeyCode::Mouse0}, [](const PadState& p) { return p.rightTrigger > 0.5f; }},
      {"FireMissile", {KeyCode::Q}, {KeyCode::Mouse1}, [](const PadState& p) { return p.rightShoulder; }},
      {"GetInVehicle", {KeyCode::E}, {}, [](const PadState& p) { return p.y; }},
      {"GetOutVehicle", {KeyCode::X}, {}, [](const PadState& p) { return p.b; }},
      {"Throttle", {KeyCode::W, KeyCode::UpArrow}, {}, [](const PadState& p) { return p.leftY > 0.5f || p.rightTrigger > 0.5f; }},
      {"Reverse", {KeyCode::S, KeyCode::DownArrow}, {}, [](const PadState& p) { return p.leftY < -0.5f || p.leftTrigger > 0.5f; }},
      {"SteerRight", {KeyCode::D, KeyCode::RightArrow}, {}, [](const PadState& p) { return p.leftX > 0.5f || p.dpadRight; }},
      {"SteerLeft", {KeyCode::A, KeyCode::LeftArrow}, {}, [](const PadState& p) { return p.leftX < -0.5f || p.dpadLeft; }},
      {"Aim", {KeyCode::Tab}, {}, [](const PadState& p) { return p.x; }},
      {"Pause", {KeyCode::Escape, KeyCode::P}, {}, [](const PadState& p) { return p.start; }},
  };
  return table;
}

float Dpad(bool neg, bool pos) { return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f); }

const std::vector<AxisMap>& Axes() {
  static const std::vector<AxisMap> table = {
      {"Horizontal", {KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow},
       [](const PadState& p) { return p.leftX + Dpad(p.dpadLeft, p.dpadRight); }},
      {"Vertical", {KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow},
       [](const PadState& p) { return p.leftY + Dpad(p.dpadDown, p.dpadUp); }},
      {"Up/Down", {KeyCode::F, KeyCode::PageDown}, {KeyCode::R, KeyCode::PageUp},
       [](const PadState& p) { return Dpad(p.leftShoulder, p.a); }},
      {"Look X", {}, {}, [](const PadState& p) { return p.rightX; }},
      {"Look Y", {}, {}, [](const PadState& p) { return p.rightY; }},
  };
  return table;
}

const ButtonMap* FindButtonMap(const std::string& name) {
  for (const auto& m : Buttons())
    if (name == m.name) return &m;
  return nullptr;
}

bool DesktopHeld(const ButtonMap& m) {
  for (KeyCode k : m.keys)
    if (Held(k)) return true;
  if (Application::cursorLocked())
    for (KeyCode k : m.lockedPointer)
      if (Held(k)) return true;
  return InputState().pad.connected && m.pad(InputState().pad);
}

float DesktopAxis(const AxisMap& m) {
  float v = 0;
  for (KeyCode k : m.positive)
    if (Held(k)) { v += 1; break; }
  for (KeyCode k : m.negative)
    if (Held(k)) { v -= 1; break; }
  if (InputState().pad.connected) v += m.pad(InputState().pad);
  return std::clamp(v, -1.0f, 1.0f);
}

float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

detail::VButton& Button(const std::string& name) { return InputState().vbuttons[name]; }

void Ensure() { InputModule::Ensure(); }

}  // namespace

namespace detail {
void SnapshotVirtual() {
  auto& s = InputState();
  // Mapped buttons exist from the first frame so they can be listed.
  for (const auto& m : Buttons()) s.vbuttons.try_emplace(m.name);
  for (auto& [name, b] : s.vbuttons) {
    b.prev = b.cur;
    const ButtonMap* m = FindButtonMap(name);
    b.cur = b.screen || b.latch || (m && DesktopHeld(*m));
    b.latch = false;
  }
  for (const auto& m : Axes()) s.vaxesDesktop[m.name] = DesktopAxis(m);
}
}  // namespace detail

float VirtualInput::GetAxis(const std::string& name) { return GetAxisRaw(name); }

float VirtualInput::GetAxisRaw(const std::string& name) {
  Ensure();
  auto& s = InputState();
  float v = 0;
  if (auto it = s.vaxesScreen.find(name); it != s.vaxesScreen.end()) v += it->second;
  if (auto it = s.vaxesDesktop.find(name); it != s.vaxesDesktop.end()) v += it->second;
  return Clamp1(v);
}

bool VirtualInput::GetButton(const std::string& name) {
  Ensure();
  auto it = InputState().vbuttons.find(name);
  return it != InputState().vbuttons.end() && it->second.cur;
}
bool VirtualInput::GetButtonDown(const std::string& name) {
  Ensure();
  auto it = InputState().vbuttons.find(name);
  return it != InputState().vbuttons.end() && it->second.cur && !it->second.prev;
}
bool VirtualInput::GetButtonUp(const std::string& name) {
  Ensure();
  auto it = InputState().vbuttons.find(name);
  return it != InputState().vbuttons.end() && !it->second.cur && it->second.prev;
}

void VirtualInput::SetAxis(const std::string& name, float value) {
  Ensure();
  InputState().vaxesScreen[name] = Clamp1(value);
}

void VirtualInput::SetButtonDown(const std::string& name) {
  Ensure();
  auto& b = Button(name);
  if (!b.screen) b.latch = true;
  b.screen = true;
}

void VirtualInput::SetButtonUp(const std::string& name) {
  Ensure();
  Button(name).screen = false;
}

void VirtualInput::ResetButton(const std::string& name) {
  Ensure();
  auto it = InputState().vbuttons.find(name);
  if (it == InputState().vbuttons.end()) return;
  // Drops a press that has not been seen yet too: a hidden button must not
  // fire one more time after it was hidden.
  it->second.screen = false;
  it->second.latch = false;
}

std::vector<std::string> VirtualInput::KnownButtons() {
  std::set<std::string> names;
  for (const auto& m : Buttons()) names.insert(m.name);
  for (const auto& [n, b] : InputState().vbuttons) names.insert(n);
  return {names.begin(), names.end()};
}

std::vector<std::string> VirtualInput::KnownAxes() {
  std::set<std::string> names;
  for (const auto& m : Axes()) names.insert(m.name);
  for (const auto& [n, v] : InputState().vaxesScreen) names.insert(n);
  return {names.begin(), names.end()};
}

void VirtualInput::ResetAll() {
  auto& s = InputState();
  s.vbuttons.clear();
  s.vaxesScreen.clear();
  s.vaxesDesktop.clear();
}

}  // namespace eng
