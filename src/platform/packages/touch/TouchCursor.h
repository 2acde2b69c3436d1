// Cursor switches of the touch-controls package: whether the pointer is held
// (locked) in the window and whether it is drawn. A thin, game-agnostic face
// over the application's cursor services so aiming code never talks to SDL.
#pragma once

namespace eng {

class TouchCursor {
 public:
  static void SetLockCursor(bool locked);
  static bool lockCursor();
  static void SetCursorVisible(bool visible);
  static bool cursorVisible();
};

}  // namespace eng
