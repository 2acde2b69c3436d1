// Internal state shared by the input module, the Input and VirtualInput
// facades and the script verbs. One process-wide instance, reset whenever an
// engine installs its input module, so each engine (each test) starts clean.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace eng {
class BoundControl;
struct InputBinding;
}

namespace eng::detail {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// Game controller buttons and axes, copied from the device each frame.
struct PadState {
  bool connected = false;
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // -1..1, up positive, dead zone applied
  float leftTrigger = 0, rightTrigger = 0;            // 0..1
  bool a = false, b = false, x = false, y = false;
  bool leftShoulder = false, rightShoulder = false, start = false, back = false;
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

// The controller's fields by the names input scripts give them.
struct PadField {
  const char* name;
  float PadState::*axis;   // or
  bool PadState::*button;
};
const std::vector<PadField>& PadFields();

struct VButton {
  bool screen = false;  // on-screen / script source is holding it
  bool latch = false;   // went down since the last snapshot
  bool cur = false, prev = false;
};

struct InputStateData {
  // Keys (mouse buttons are keys Mouse0..Mouse2).
  std::array<bool, kKeyCount> device{}, simulated{}, latch{}, cur{}, prev{};
  // Pointer, window pixels with origin bottom-left.
  Vector2 pointer{640, 360};
  Vector2 pendingDelta, frameDelta;
  float pendingScroll = 0, frameScroll = 0;
  std::map<std::string, float> simulatedAxes;
  // Touches by finger id.
  std::map<long long, Touch> touches;
  std::vector<Touch> frameTouches;  // by finger id
  PadState pad;
  // A game controller fed by an input script; while set it stands in for the device.
  PadState scriptPad;
  bool scriptPadSet = false;

  // Engine buttons held by on-screen controls, by button name.
  std::map<std::string, VButton> screenButtons;
  // Bound names (devices and scripted hands); `screen` is a hand holding it.
  std::map<std::string, VButton> bound;
  // The frame snapshot's walk over `bound`, each name resolved to its
  // binding once: rebuilt when names are added or the table is reloaded,
  // and dropped (generation 0) whenever `bound` is cleared.
  std::vector<std::pair<VButton*, const InputBinding*>> boundWalk;
  unsigned boundWalkTable = 0;
  std::map<std::string, float> handAxes;
  // On-screen controls asked for bound names each frame.
  std::vector<BoundControl*> boundControls;
  // Virtual layer: what the on-screen controls feed.
  std::map<std::string, VButton> vbuttons;
  std::map<std::string, float> vaxesScreen;
};

InputStateData& InputState();
void ResetInputState();
// Takes the per-frame snapshot of both layers from what has been fed.
void SnapshotInput();
void SnapshotBindings();
void FeedBoundControls();
void SnapshotVirtual();
void SetDeviceKey(KeyCode key, bool down);

}  // namespace eng::detail
