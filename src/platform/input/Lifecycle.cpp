// State is process-wide like the app itself; everything runs on the game
// thread, from the input module's event loop.
#include "platform/input/Lifecycle.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace eng {
namespace {

struct State {
  bool away = false;
  bool stoppedTime = false;
  float timeScale = 1.0f;
  bool pausedAudio = false;
};

State& S() {
  static State s;
  return s;
}

void SaveProgress() {
  if (Store* store = Store::Current()) store->Save();
}

}  // namespace

void Lifecycle::EnterBackground() {
  State& s = S();
  if (s.away) return;
  s.away = true;
  SaveProgress();
  if (Engine* engine = Engine::Current(); engine && engine->timeScale() != 0.0f) {
    s.timeScale = engine->timeScale();
    s.stoppedTime = true;
    engine->SetTimeScale(0.0f);
  }
  if (!AudioListener::pause()) {
    AudioListener::SetPause(true);
    s.pausedAudio = true;
  }
  Log::Info("app: in the background, progress saved");
}

void Lifecycle::EnterForeground() {
  State& s = S();
  if (!s.away) return;
  if (s.pausedAudio) AudioListener::SetPause(false);
  if (Engine* engine = Engine::Current(); s.stoppedTime && engine && engine->timeScale() == 0.0f)
    engine->SetTimeScale(s.timeScale);
  s = State{};
  Log::Info("app: back in the foreground");
}

void Lifecycle::Terminate() {
  SaveProgress();
  Application::Quit();
}

bool Lifecycle::inBackground() { return S().away; }

void Lifecycle::Reset() {
  // A run that ended while away must not leave the next one silent.
  if (S().pausedAudio) AudioListener::SetPause(false);
  S() = State{};
}

}  // namespace eng
