// The run loop around the engine. Headless runs step a fixed 1/60 s per frame
// so a test, a bot or a benchmark sees the same game every time; windowed
// runs step real time, capped by the engine, and pace to the target frame
// rate when vsync does not; a replayed recording steps the recorded times.
#include "app/App.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Autoplay.h"
#include "app/TraceWriter.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "platform/host/Host.h"
#include "platform/host/HostInbox.h"
#include "platform/host/JavaHost.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputScript.h"
#include "platform/input/Lifecycle.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "ui/SettingsPanel.h"

namespace game {

namespace {

// What a run leaves in process-wide state. A Java host may run the game
// again in the same process (the phone brings the activity back), and that
// run must start as fresh as a new process would.
// The bridge object goes with it, on the game thread, so a Java host gets
// its global reference back when the run ends.
void ForgetProcessState() {
  eng::Application::Reset();
  eng::Lifecycle::Reset();
  SendMsgAndroidUtil::ResetStatics();
  ReciveAndroidMsgUtil::ResetStatics();
}

// Where a replay keeps its progress when no --store is named: beside the
// script, never in the player's own store, which the replay would overwrite
// with the recorded one.
std::string StorePath(const AppOptions& opt, const eng::InputScript& script) {
  if (!opt.store.empty()) return opt.store;
  if (script.setsStore()) return opt.inputScript + ".store.json";
  return eng::Store::DefaultPath();
}

// Registered when the library loads, so NativeGame.run finds the game.
const bool kHostedMain [[maybe_unused]] = (eng::JavaHost::SetMain(&Main), true);

bool HoldsProgress(const eng::Store& store) {
  for (const char* key : {"CurrentLevel", "UnlockLevels", "Coins", "BazookaUpgraded"})
    if (store.GetInt(key) != 0) return true;
  return false;
}

bool g_exitWithoutFreeing = false;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int sig) { g_stopSignal = sig; }

// Asked to stop (SIGTERM from the session or a process manager, SIGINT from
// a terminal, SIGHUP when it closes), the run leaves its loop after the
// frame in progress and quits the normal way, saving what is unsaved.
void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace

void ExitWithoutFreeing(bool enabled) { g_exitWithoutFreeing = enabled; }

int Main(int argc, char** argv) {
  AppOptions options;
  int code = ParseOptions(argc, argv, options, std::cout, std::cerr);
  if (code >= 0) return code;
  return RunGame(options);
}

int RunGame(const AppOptions& opt) {
  ForgetProcessState();
  std::string bindingsError;
  if (!eng::InputBindings::Load("input/bindings.txt", bindingsError)) {
    eng::Log::Error(bindingsError);
    return 1;
  }
  if (opt.controls) {
    std::fputs(eng::InputBindings::ControlsTable().c_str(), stdout);
    return 0;
  }
  g_stopSignal = 0;
  // A Java host owns its process and its signals.
  if (!eng::JavaHost::InsideJvm()) CatchStopSignals();
  eng::Engine engine;
  if (opt.seed) engine.Seed(*opt.seed);
  eng::Application::SetHeadless(opt.headless);
  engine.Module<eng::HostInbox>();
  // Polls the window's events, the phone's app events among them, whatever
  // the first scene reads.
  engine.Module<eng::InputModule>();

  eng::InputScript script;
  if (!opt.inputScript.empty()) {
    std::string error;
    if (!script.Load(opt.inputScript, error)) {
      eng::Log::Error(error);
      return 1;
    }
  }
  eng::InputRecorder recorder;
  if (!opt.record.empty()) {
    std::string error;
    if (!recorder.Open(opt.record, error)) {
      eng::Log::Error(error);
      return 1;
    }
  }

  eng::Store store(StorePath(opt, script));
  eng::Store::SetCurrent(&store);
  if (opt.level >= 0) store.SetInt("CurrentLevel", opt.level);
  // A career is the bot's own from the first level: it would overwrite a
  // player's progress, and its balances mean nothing on top of one.
  if (opt.career && HoldsProgress(store)) {
    eng::Log::Error("career: the store " + store.path() +
                    " already holds progress (coins, levels or the bazooka); a career starts from a fresh store");
    eng::Store::SetCurrent(nullptr);
    return 1;
  }

  TraceWriter trace;
  // Every way out of the run, early or not, unhooks the trace, closes the
  // window and forgets the run's process-wide state before the trace and the
  // store go away.
  struct RunEnd {
    eng::Store& store;
    ~RunEnd() {
      ForgetProcessState();
      eng::Log::SetListener({});
      eng::Host::SetObserver({});
      store.SetObserver({});
      eng::Window::Close();
    }
  } runEnd{store};
  if (!opt.trace.empty()) {
    if (!trace.Open(opt.trace)) return 1;
    eng::Log::SetListener([&trace](const eng::LogLine& l) { trace.OnLog(l.level == eng::LogLevel::Error, l.text); });
    eng::Host::SetObserver([&trace](const std::string& what, const std::string& target, const std::string& method,
                                    const std::string& text) { trace.OnHost(what, target, method, text); });
  }

  // Inside a Java VM the host is that VM unless the command line says otherwise.
  const std::string hostSetting = !opt.host.empty() ? opt.host : eng::JavaHost::InsideJvm() ? "jni" : "none";
  std::string hostError;
  if (!eng::Host::Configure(hostSetting, hostError)) {
    eng::Log::Error("host: " + hostError);
    return 1;
  }

  eng::WindowOptions wo;
  wo.headless = opt.headless;
  if (opt.gles) wo.gles = true;
  wo.width = opt.windowWidth;
  wo.height = opt.windowHeight;
  wo.keepFrames = !opt.screenshot.empty();
  // Headless runs lay out and project for the same screen a window would have.
  if (opt.headless) eng::Screen::SetSize(opt.windowWidth, opt.windowHeight);
  if (!eng::Window::Open(engine, wo)) {
    eng::Log::Error("game: no window could be opened; run with --headless to play without one");
    return 1;
  }
  // A recorded run starts where it did: its seed, store and screen. Store
  // writes are traced from here on, as they are in the run that was recorded.
  script.ApplySetup(engine);
  if (!opt.trace.empty())
    store.SetObserver([&trace](const std::string& what, const std::string& key, int value) {
      trace.OnStore(what, key, value);
    });
  // The player's music and sound switches hold from the first scene on.
  SettingsPanel::ApplyStored();
  if (!opt.inputScript.empty()) script.Attach(engine);

  std::string first = !opt.scene.empty() ? opt.scene : script.startScene();
  if (first.empty()) first = opt.autoplay ? "GamePlay" : eng::SceneManager::SceneNameAt(0);
  if (first.empty()) {
    eng::Log::Error("game: the build list has no scenes");
    return 1;
  }
  if (!opt.record.empty()) {
    std::uint32_t seed = opt.seed.value_or(eng::Engine::kDefaultSeed);
    if (script.seed()) seed = *script.seed();
    recorder.Attach(engine, {seed, first});
  }
  eng::SceneLoadResult loaded = eng::SceneManager::LoadSceneNow(first);
  if (!loaded.ok) {
    eng::Log::Error(loaded.error);
    return 1;
  }
  if (opt.career) {
    std::string error;
    const bool attached = Autoplay::AttachCareer(
        engine,
        [](const std::string& line) {
          std::printf("%s\n", line.c_str());
          std::fflush(stdout);
        },
        error);
    if (!attached) {
      eng::Log::Error("career: " + error);
      return 1;
    }
  } else if (opt.autoplay) {
    std::string error;
    int level = opt.level >= 0 ? opt.level : store.GetInt("CurrentLevel");
    if (!Autoplay::Attach(engine, level, error)) {
      eng::Log::Error("autoplay: " + error);
      return 1;
    }
  }

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const double fixedFrame = 1.0 / 60.0;
  int code = 0;
  for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
    double dt = fixedFrame;
    if (!opt.headless) {
      auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (frame == 0) dt = fixedFrame;
    }
    // A recorded run steps each frame as long as it was.
    if (script.frameTime() > 0) dt = script.frameTime();
    engine.Step(dt);
    trace.WriteFrame(engine, eng::SceneManager::activeSceneName());
    if (eng::Application::quitRequested() || g_stopSignal != 0) break;
    if (opt.autoplay && Autoplay::finished()) break;
    if (!opt.headless && eng::Lifecycle::inBackground()) {
      // Nothing is drawn while the phone has the screen; wait for the way back.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else if (!opt.headless) {
      int target = eng::Application::targetFrameRate();
      if (target > 0) {
        auto budget = std::chrono::duration<double>(1.0 / target);
        auto spent = Clock::now() - last;
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
      }
    }
  }

  if (g_stopSignal != 0) eng::Log::Info("game: stopped by signal " + std::to_string(g_stopSignal) + "; saving and quitting");
  // What is still only in memory (a failed save, a value set on the command
  // line) gets its last chance here, as it does when the phone quits. A run
  // that ends with progress not on disk says so in its exit status.
  const bool saved = !store.hasUnsavedChanges() || store.Save();
  if (!saved) code = kExitNotSaved;
  if (opt.autoplay) {
    std::string result = Autoplay::resultLine(saved);
    std::printf("%s\n", result.empty() ? "unfinished" : result.c_str());
    std::fflush(stdout);
    if (opt.career && code == 0 && !Autoplay::won()) code = kExitCareerStopped;
  }
  if (code == 0 && !opt.screenshot.empty() && !eng::Window::SaveScreenshot(opt.screenshot)) code = 1;
  recorder.Finish();
  if (g_exitWithoutFreeing && !kSanitized && opt.headless && !eng::JavaHost::InsideJvm()) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

}  // namespace game
