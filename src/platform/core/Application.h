// Process-wide system services: never-sleep screen, target frame rate, cursor
// lock and visibility, opening an address in the browser, and the quit
// request. Plain static state, because there is one screen and one browser per
// process whatever engine is current; a headless run keeps the same state
// without touching the desktop, so tests observe exactly what a window would get.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Application {
 public:
  // Keeps the screen from blanking (SDL screen saver off while a window exists).
  static void SetNeverSleep(bool on);
  static bool neverSleep();

  // Frames per second the runner paces itself to; -1 (the default) means
  // "follow vsync / run uncapped". Values <= 0 other than -1 are stored as -1.
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();

  // Opens an http:// or https:// address in the system browser through
  // SDL_OpenURL (xdg-open on the desktop, never a shell). Anything else (another
  // scheme, no host, control characters, spaces, quotes, shell characters
  // ; & | $ ` < > \ ( ) { } * ! and the like) is refused with a log line and
  // returns false. Headless runs record accepted addresses in openedUrls()
  // instead of spawning.
  static bool OpenURL(const std::string& url);
  static const std::vector<std::string>& openedUrls();
  // The check OpenURL applies, for callers that want to validate early.
  static bool IsOpenableUrl(const std::string& url);

  // Cursor lock (relative pointer motion, pointer held in the window) and
  // visibility. State is kept headless; applied through SDL when a window exists.
  static void SetCursorLocked(bool locked);
  static bool cursorLocked();
  static void SetCursorVisible(bool visible);
  static bool cursorVisible();

  // The runner polls quitRequested() to leave its loop (window close, "quit"
  // in an input script, the game's own quit).
  static void Quit();
  static bool quitRequested();
  // True where the game may offer its own quit button: the desktop. A phone
  // app is left through the system, never by the app closing itself.
  static bool canQuit();

  // Headless unless set otherwise: by default true when SDL's video subsystem
  // is not initialised (no window), so tests can never spawn a browser.
  static bool isHeadless();
  static void SetHeadless(bool headless);

  // Applies cursor and never-sleep settings to a window that opened after
  // they were made (the input module calls it once SDL video is up).
  static void ApplyToWindow();

  // Back to start-up state (tests).
  static void Reset();
};

}  // namespace eng
