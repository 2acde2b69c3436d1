// Virtual buttons and axes as the on-screen controls feed them. Desktop keys,
// pads, scripts and the bot never write here directly: they hold bound names
// (InputBindings) and the control standing for a name feeds it while shown.
#include "platform/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"

namespace eng {
namespace {

using detail::InputState;

float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

detail::VButton& Button(const std::string& name) { return InputState().vbuttons[name]; }

void Ensure() { InputModule::Ensure(); }

}  // namespace

namespace detail {
void SnapshotVirtual() {
  for (auto& [name, b] : InputState().vbuttons) {
    b.prev = b.cur;
    b.cur = b.screen || b.latch;
    b.latch = false;
  }
}
}  // namespace detail

float VirtualInput::GetAxis(const std::string& name) { return GetAxisRaw(name); }

float VirtualInput::GetAxisRaw(const std::string& name) {
  Ensure();
  const auto& axes = InputState().vaxesScreen;
  auto it = axes.find(name);
  return it != axes.end() ? Clamp1(it->second) : 0.0f;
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
  std::vector<std::string> names;
  for (const auto& [n, b] : InputState().vbuttons) names.push_back(n);
  return names;
}

std::vector<std::string> VirtualInput::KnownAxes() {
  std::vector<std::string> names;
  for (const auto& [n, v] : InputState().vaxesScreen) names.push_back(n);
  return names;
}

void VirtualInput::ResetAll() {
  auto& s = InputState();
  s.vbuttons.clear();
  s.vaxesScreen.clear();
  s.bound.clear();
  s.boundWalk.clear();
  s.boundWalkTable = 0;
  s.handAxes.clear();
}

}  // namespace eng
