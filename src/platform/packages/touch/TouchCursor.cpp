// Forwards to Application, which keeps the state headless and applies it to a
// window when there is one; so tests see exactly what a device would get.
#include "platform/packages/touch/TouchCursor.h"

#include "platform/core/Application.h"

namespace eng {

void TouchCursor::SetLockCursor(bool locked) { Application::SetCursorLocked(locked); }
bool TouchCursor::lockCursor() { return Application::cursorLocked(); }
void TouchCursor::SetCursorVisible(bool visible) { Application::SetCursorVisible(visible); }
bool TouchCursor::cursorVisible() { return Application::cursorVisible(); }

}  // namespace eng
