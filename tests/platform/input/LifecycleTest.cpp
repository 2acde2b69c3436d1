// The phone's app events as SDL delivers them, pushed through SDL's event
// queue into a windowed engine: going away saves the store and stops time and
// sound; coming back restarts sound, and time unless the player had stopped
// it; the end of the app saves and stops the run. The back key arrives as
// Escape (which the bindings file gives to the pause and back controls). Skipped without a display (run under scripts/with-display.sh).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/input/Lifecycle.h"
#include "platform/render/Window.h"
#include "platform/store/Store.h"
#include "support/Display.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class LifecycleTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { Window::Close(); }

  void SetUp() override {
    Log::SetEcho(false);
    if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
    setenv("GAME_AUDIO", "silent", 1);
    Application::Reset();
    Lifecycle::Reset();
    AudioListener::SetPause(false);
    WindowOptions o;
    o.hidden = true;
    o.width = 320;
    o.height = 180;
    if (!Window::Open(engine, o)) GTEST_SKIP() << "no window here";
    engine.Module<InputModule>();
    dir = std::filesystem::temp_directory_path() / ("lifecycle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    store = std::make_unique<Store>((dir / "store.json").string());
    Store::SetCurrent(store.get());
    engine.Step(kFrame);
  }
  void TearDown() override {
    Store::SetCurrent(nullptr);
    Lifecycle::Reset();
    AudioListener::SetPause(false);
    Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    engine.Step(kFrame);
  }

  // What a later run would read from the file.
  int Saved(const std::string& key) { return Store((dir / "store.json").string()).GetInt(key); }

  Engine engine;
  std::filesystem::path dir;
  std::unique_ptr<Store> store;
};

TEST_F(LifecycleTest, AwaySavesAndStopsTimeAndSoundBackRestartsWhatItStopped) {
  struct Case {
    const char* name;
    float scaleBefore;   // set by the game before the app goes away
    bool audioPausedBefore;
    Uint32 away;         // Android sends both; either alone must do
  };
  const Case cases[] = {
      {"playing, will-enter", 1.0f, false, SDL_APP_WILLENTERBACKGROUND},
      {"playing, did-enter", 1.0f, false, SDL_APP_DIDENTERBACKGROUND},
      {"slow motion", 0.5f, false, SDL_APP_WILLENTERBACKGROUND},
      {"paused by the player", 0.0f, false, SDL_APP_WILLENTERBACKGROUND},
      {"sound already paused", 1.0f, true, SDL_APP_WILLENTERBACKGROUND},
  };
  int coins = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.SetTimeScale(c.scaleBefore);
    AudioListener::SetPause(c.audioPausedBefore);
    store->SetInt("Coins", ++coins);  // in memory only until a save

    Push(c.away);
    EXPECT_EQ(Saved("Coins"), coins);
    EXPECT_EQ(engine.timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(Lifecycle::inBackground());
    const double gameTime = engine.time();
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    EXPECT_EQ(engine.time(), gameTime) << "game time stands still while away";

    Push(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_FALSE(Lifecycle::inBackground());
    EXPECT_EQ(engine.timeScale(), c.scaleBefore);
    EXPECT_EQ(AudioListener::pause(), c.audioPausedBefore);
  }
}

TEST_F(LifecycleTest, AScaleTheGameSetWhileAwayIsKept) {
  Push(SDL_APP_WILLENTERBACKGROUND);
  Push(SDL_APP_DIDENTERBACKGROUND);  // the second of the pair changes nothing
  engine.SetTimeScale(0.25f);        // a host message handled while away, say
  Push(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_EQ(engine.timeScale(), 0.25f);
  EXPECT_FALSE(AudioListener::pause());
}

TEST_F(LifecycleTest, TerminatingSavesAndEndsTheRun) {
  store->SetInt("UnlockLevels", 3);
  Push(SDL_APP_TERMINATING);
  EXPECT_EQ(Saved("UnlockLevels"), 3);
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(LifecycleTest, ThePhonesBackKeyIsEscape) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  e.key.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  engine.Step(kFrame);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  engine.Step(kFrame);
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

}  // namespace
