// Step 1 of the frame. With a window (SDL video initialised by Window::Open)
// it drains SDL's event queue into the raw input state — keys by scancode so
// WASD sits under the same fingers on any layout, pointer in window pixels
// turned to bottom-left, fingers as touches, game controllers opened as they
// appear — and forwards window events. Then the keys are snapshotted, the
// on-screen controls standing for bound names press themselves, and the
// virtual layer takes its snapshot.
#include "platform/input/InputModule.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/InputState.h"
#include "platform/input/Lifecycle.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace eng {
namespace {

using detail::InputState;

struct Sdl {
  bool controllersInit = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
};

Sdl& SdlState() {
  static Sdl s;
  return s;
}

KeyCode FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_HOME: return KeyCode::Home;
    case SDL_SCANCODE_END: return KeyCode::End;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    // The phone's back key is Escape to the game, as a desktop player's
    // Escape is: the pause button in a mission, the back button in menus.
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
    default: return KeyCode::None;
  }
}

KeyCode FromMouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
    default: return KeyCode::None;
  }
}

// Window coordinates (top-left, points) to Screen pixels (bottom-left).
Vector2 ToScreen(Uint32 windowId, int x, int y) {
  float sx = 1, sy = 1;
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
      sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
    }
  }
  return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

float Stick(SDL_GameController* c, SDL_GameControllerAxis a, bool invert) {
  float v = static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
  v = std::clamp(v, -1.0f, 1.0f);
  // Dead zone, rescaled so the value still reaches 1 at the rim.
  constexpr float kDead = 0.2f;
  float m = std::fabs(v);
  v = m < kDead ? 0.0f : std::copysign((m - kDead) / (1.0f - kDead), v);
  return invert ? -v : v;
}

void ReadPad() {
  auto& pad = InputState().pad;
  pad = {};
  auto& pads = SdlState().pads;
  if (pads.empty()) return;
  SDL_GameController* c = pads.begin()->second;
  auto btn = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
  pad.connected = true;
  pad.leftX = Stick(c, SDL_CONTROLLER_AXIS_LEFTX, false);
  pad.leftY = Stick(c, SDL_CONTROLLER_AXIS_LEFTY, true);
  pad.rightX = Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, false);
  pad.rightY = Stick(c, SDL_CONTROLLER_AXIS_RIGHTY, true);
  pad.leftTrigger = std::max(0.0f, Stick(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT, false));
  pad.rightTrigger = std::max(0.0f, Stick(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false));
  pad.a = btn(SDL_CONTROLLER_BUTTON_A);
  pad.b = btn(SDL_CONTROLLER_BUTTON_B);
  pad.x = btn(SDL_CONTROLLER_BUTTON_X);
  pad.y = btn(SDL_CONTROLLER_BUTTON_Y);
  pad.leftShoulder = btn(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  pad.rightShoulder = btn(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  pad.start = btn(SDL_CONTROLLER_BUTTON_START);
  pad.back = btn(SDL_CONTROLLER_BUTTON_BACK);
  pad.dpadUp = btn(SDL_CONTROLLER_BUTTON_DPAD_UP);
  pad.dpadDown = btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  pad.dpadLeft = btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  pad.dpadRight = btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
}

void OnFinger(const SDL_TouchFingerEvent& f, Touch::Phase phase) {
  auto& s = InputState();
  Vector2 pos{f.x * static_cast<float>(Screen::width()), (1.0f - f.y) * static_cast<float>(Screen::height())};
  auto id = static_cast<long long>(f.fingerId);
  auto it = s.touches.find(id);
  if (it == s.touches.end()) {
    Touch t;
    // The lowest id not in use, so ids stay small and stable while held.
    auto used = [&s](int id) {
      for (const auto& [k, other] : s.touches)
        if (other.fingerId == id) return true;
      return false;
    };
    int free = 0;
    while (used(free)) ++free;
    t.fingerId = free;
    t.position = pos;
    t.phase = Touch::Phase::Began;
    it = s.touches.emplace(id, t).first;
    if (phase == Touch::Phase::Began) return;
  }
  Touch& t = it->second;
  t.deltaPosition = t.deltaPosition + (pos - t.position);
  t.position = pos;
  // A touch that began this frame keeps reporting Began until seen.
  if (t.phase != Touch::Phase::Began || phase == Touch::Phase::Ended) t.phase = phase;
}

void HandleEvent(const SDL_Event& e) {
  auto& s = InputState();
  switch (e.type) {
    case SDL_QUIT:
      Application::Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      Lifecycle::EnterBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Lifecycle::EnterForeground();
      break;
    case SDL_APP_TERMINATING:
      Lifecycle::Terminate();
      break;
    case SDL_RENDER_DEVICE_RESET:
      Window::OnContextLost();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        // The window works out the drawable size (high-DPI screens differ).
        if (Window::isOpen()) Window::OnResized();
        else Screen::SetSize(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Application::Quit();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has focus never reach us.
        s.device.fill(false);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      KeyCode k = FromScancode(e.key.keysym.scancode);
      bool down = e.type == SDL_KEYDOWN;
      if (k == KeyCode::F11 && down) Window::ToggleFullscreen();
      detail::SetDeviceKey(k, down);
      break;
    }
    case SDL_MOUSEMOTION:
      s.pointer = ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
      s.pendingDelta = s.pendingDelta + Vector2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      s.pointer = ToScreen(e.button.windowID, e.button.x, e.button.y);
      detail::SetDeviceKey(FromMouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      float y = static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      s.pendingScroll += y;
      break;
    }
    case SDL_FINGERDOWN: OnFinger(e.tfinger, Touch::Phase::Began); break;
    case SDL_FINGERMOTION: OnFinger(e.tfinger, Touch::Phase::Moved); break;
    case SDL_FINGERUP: OnFinger(e.tfinger, Touch::Phase::Ended); break;
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (SdlState().pads.count(id)) {
          SDL_GameControllerClose(c);  // already open (added twice at start-up)
        } else {
          SdlState().pads[id] = c;
          const char* name = SDL_GameControllerName(c);
          Log::Device(std::string("input: game controller connected: ") + (name ? name : "unnamed"));
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto& pads = SdlState().pads;
      auto it = pads.find(e.cdevice.which);
      if (it != pads.end()) {
        SDL_GameControllerClose(it->second);
        pads.erase(it);
      }
      break;
    }
    default:
      break;
  }
}

// The window has gone (or SDL was shut down): let go of the controllers so
// a later window starts from a clean slate instead of stale handles.
void ReleaseControllers() {
  auto& sdl = SdlState();
  if (!sdl.controllersInit) return;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    for (auto& [id, c] : sdl.pads) SDL_GameControllerClose(c);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  sdl.pads.clear();
  sdl.controllersInit = false;
  InputState().pad = {};
}

void PollSdl() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    ReleaseControllers();
    return;
  }
  auto& sdl = SdlState();
  if (!sdl.controllersInit) {
    sdl.controllersInit = true;
    // Cursor settings made before the window opened take effect now.
    Application::ApplyToWindow();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      Log::Device(std::string("input: no game controller support: ") + SDL_GetError());
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  ReadPad();
}

}  // namespace

InputModule::InputModule(Engine& engine) : EngineModule(engine) { detail::ResetInputState(); }

InputModule::~InputModule() = default;

void InputModule::BeginFrame() {
  PollSdl();
  detail::SnapshotInput();
  detail::SnapshotBindings();
  detail::FeedBoundControls();
  detail::SnapshotVirtual();
}

InputModule* InputModule::Ensure() {
  Engine* e = Engine::Current();
  return e ? &e->Module<InputModule>() : nullptr;
}

int InputModule::controllerCount() const { return static_cast<int>(SdlState().pads.size()); }

}  // namespace eng
