// The engine's direct input layer (keys, pointer buttons, "Mouse X/Y",
// "Mouse ScrollWheel", "Fire1", "Fire2"), apart from the virtual names. It is
// a snapshot taken at the start of each frame, so every component sees the
// same "pressed this frame" edges whatever its order; events and Simulate*
// calls made during a frame show from the next one.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  // Additions beyond the common set.
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  RightAlt, Delete, Home, End, PageUp, PageDown,
  Count
};

// "A", "Space", "LeftControl", "Mouse0", "Keypad6"... (the enumerator name,
// case-insensitive on lookup); KeyCode::None when unknown.
KeyCode KeyCodeFromName(const std::string& name);
const char* KeyCodeName(KeyCode key);

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // pixels since last frame
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // "Mouse X" / "Mouse Y": pointer movement during the last frame in pixels
  // times 0.1 (right and up positive); with the cursor locked it is the
  // relative motion. "Mouse ScrollWheel": 0.1 per wheel notch this frame.
  // "Fire1" / "Fire2": 1 while the button is held, else 0. Unknown names
  // read 0 (the game's own names are virtual input, not engine axes).
  // A value given with SimulateAxis is added until it is set back to 0.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name) { return GetAxis(name); }

  // "Fire1": primary pointer button or LeftControl; "Fire2": secondary
  // pointer button or LeftAlt; "Fire3": middle button or LeftShift (a
  // pointer button counts only while the cursor is locked);
  // "Jump": Space; "Submit": Return; "Cancel": Escape.
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);

  // 0 primary (left), 1 secondary (right), 2 middle. A touch is button 0.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static Vector3 mousePosition();  // pixels, origin bottom-left, z = 0
  static Vector2 mouseDelta();     // pixels moved during the last frame (up positive)
  static float mouseScrollDelta(); // wheel notches this frame

  static int touchCount();
  static Touch GetTouch(int index);
  static bool anyKey();
  static bool anyKeyDown();

  // Test and script feeding; applied at the start of the next frame.
  static void SimulateKey(KeyCode key, bool down);
  static void SimulateMouseButton(int button, bool down);
  static void SimulateMouseMove(Vector2 pixelsFromBottomLeft);
  static void SimulateAxis(const std::string& name, float value);
  static void SimulateScroll(float notches);
  // On-screen controls holding an engine button ("Fire1", "Fire2"...): read
  // like a held key by GetButton and GetAxis, from the next frame on. Unknown
  // names are ignored.
  static void SetScreenButton(const std::string& name, bool down);
  // Releases everything simulated and clears the pointer (tests).
  static void ResetAll();
};

}  // namespace eng
