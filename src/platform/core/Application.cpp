// System services behind Application.h. Addresses are checked against a
// narrow character set and handed to SDL_OpenURL, which passes them to the
// system's opener (xdg-open as one argument on the desktop, an intent on a
// phone) without a shell; headless runs only record them.
#include "platform/core/Application.h"

#include <SDL.h>

#include <cctype>
#include <algorithm>
#include <optional>

#include "platform/core/Log.h"

namespace eng {
namespace {

struct State {
  bool neverSleep = false;
  int targetFrameRate = -1;
  bool cursorLocked = false;
  bool cursorVisible = true;
  bool quit = false;
  std::optional<bool> headless;
  std::vector<std::string> opened;
};

State& S() {
  static State s;
  return s;
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Characters an address may carry: letters, digits and the URL punctuation
// that no shell treats specially. '&', ';', '$', quotes, brackets of the
// shell and the like are refused even though a shell is never used, so a
// doubtful address is refused rather than guessed at.
bool AllowedChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#':
    case '@': case '+': case ',': case '=': case '%': case '[': case ']':
      return true;
    default:
      return false;
  }
}

void ApplyCursor() {
  if (!VideoUp()) return;
  SDL_SetRelativeMouseMode(S().cursorLocked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(S().cursorVisible && !S().cursorLocked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

void Application::SetNeverSleep(bool on) {
  S().neverSleep = on;
  if (VideoUp()) {
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
}
bool Application::neverSleep() { return S().neverSleep; }

void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps > 0 ? fps : -1; }
int Application::targetFrameRate() { return S().targetFrameRate; }

bool Application::IsOpenableUrl(const std::string& url) {
  if (url.size() > 2048) return false;
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest;
  if (lower.rfind("http://", 0) == 0) rest = 7;
  else if (lower.rfind("https://", 0) == 0) rest = 8;
  else return false;
  for (unsigned char c : url)
    if (!AllowedChar(c)) return false;
  // A host must follow the scheme: "https:///x" or "https://" alone is not an address.
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  // Percent escapes must be well formed.
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] != '%') continue;
    if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
      return false;
  }
  return true;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("OpenURL refused: \"" + Printable(url) + "\" (only plain http:// and https:// addresses)");
    return false;
  }
  S().opened.push_back(url);
  if (isHeadless()) {
    Log::Info("OpenURL (headless, not opened): " + url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error("OpenURL: could not open " + url + ": " + SDL_GetError());
    return false;
  }
  Log::Info("OpenURL: " + url);
  return true;
}

const std::vector<std::string>& Application::openedUrls() { return S().opened; }

void Application::SetCursorLocked(bool locked) {
  S().cursorLocked = locked;
  ApplyCursor();
}
bool Application::cursorLocked() { return S().cursorLocked; }
void Application::SetCursorVisible(bool visible) {
  S().cursorVisible = visible;
  ApplyCursor();
}
bool Application::cursorVisible() { return S().cursorVisible; }

void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }

bool Application::isHeadless() {
  if (S().headless) return *S().headless;
  return !VideoUp();
}

bool Application::canQuit() {
#ifdef __ANDROID__
  return false;
#else
  return true;
#endif
}

void Application::SetHeadless(bool headless) { S().headless = headless; }

void Application::ApplyToWindow() {
  ApplyCursor();
  if (VideoUp() && S().neverSleep) SDL_DisableScreenSaver();
}

void Application::Reset() {
  bool hadVideo = VideoUp();
  S() = State{};
  if (hadVideo) ApplyCursor();
}

}  // namespace eng
