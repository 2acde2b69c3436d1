// The missions at full size: loading "GamePlay" with all ten levels, the bot's
// headless run of level index 0 in game seconds per wall second, and (under a
// display, e.g. scripts/with-display.sh) level 0's frame times in a window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

#include <unistd.h>

#include "app/Autoplay.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/PointerRouter.h"
#include "scene/CombineChildren.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string FreshStorePath() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("bench-missions-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return (dir / "store.json").string();
}

void BM_LoadGamePlay(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::Application::SetHeadless(true);
  for (auto _ : state) {
    eng::Engine engine;
    eng::Store store(FreshStorePath());
    eng::Store::SetCurrent(&store);
    auto r = eng::SceneManager::LoadSceneNow("GamePlay");
    if (!r.ok) state.SkipWithError(r.error.c_str());
    engine.Step(1.0 / 60);  // every start runs in the first frame
    eng::Store::SetCurrent(nullptr);
  }
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BotLevel0Headless(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::Application::SetHeadless(true);
  double game = 0, wall = 0;
  bool won = true;
  for (auto _ : state) {
    eng::VirtualInput::ResetAll();
    eng::Engine engine;
    eng::Store store(FreshStorePath());
    eng::Store::SetCurrent(&store);
    store.SetInt("CurrentLevel", 0);
    auto r = eng::SceneManager::LoadSceneNow("GamePlay");
    std::string error;
    if (!r.ok || !game::Autoplay::Attach(engine, 0, error)) {
      state.SkipWithError((r.error + error).c_str());
      break;
    }
    const auto start = Clock::now();
    while (!game::Autoplay::finished() && engine.unscaledTime() < 600) engine.Step(1.0 / 60);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    game += engine.time();
    won = won && game::Autoplay::resultLine().rfind("won", 0) == 0;
    eng::Store::SetCurrent(nullptr);
  }
  state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["won"] = won ? 1 : 0;
}
BENCHMARK(BM_BotLevel0Headless)->Unit(benchmark::kMillisecond)->Iterations(2);

// CPU time of the whole process (all the software renderer's threads), which
// grows less with other load on the machine than wall time does.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Windowed 1280x720: the bot plays level 0 while every frame's wall time is
// taken after loading. Argument 0 switches the scenery batching off before it
// starts, for the comparison. Skipped without a display. The goals are for
// Mesa's software renderer (the virtual display) at this size.
void BM_WindowedLevel0Frames(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under scripts/with-display.sh)");
    return;
  }
  eng::Log::SetEcho(false);
  eng::Application::SetHeadless(false);
  std::vector<double> frames;
  double loadMs = 0, cpuPerFrame = 0;
  int drawCalls = 0;
  double triangles = 0, shadowTriangles = 0, counted = 0;
  for (auto _ : state) {
    eng::VirtualInput::ResetAll();
    eng::Engine engine;
    eng::Store store(FreshStorePath());
    eng::Store::SetCurrent(&store);
    store.SetInt("CurrentLevel", 0);
    eng::WindowOptions wo;
    wo.vsync = false;
    if (!eng::Window::Open(engine, wo)) {
      state.SkipWithError("no window");
      break;
    }
    const auto loadStart = Clock::now();
    auto r = eng::SceneManager::LoadSceneNow("GamePlay");
    if (state.range(0) == 0)
      for (auto& c : engine.FindObjectsOfType<game::CombineChildren>(true)) c->SetEnabled(false);
    engine.Step(1.0 / 60);
    loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
    std::string error;
    if (!r.ok || !game::Autoplay::Attach(engine, 0, error)) {
      state.SkipWithError((r.error + error).c_str());
      break;
    }
    auto last = Clock::now();
    const double cpuStart = ProcessCpuMs();
    const size_t framesBefore = frames.size();
    for (int i = 0; i < 1800 && !game::Autoplay::finished(); ++i) {
      engine.Step(1.0 / 60);
      const auto now = Clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
      if (i > 10) {
        const eng::RenderStats st = eng::Renderer::stats();
        drawCalls = std::max(drawCalls, st.drawCalls);
        triangles += st.triangles;
        shadowTriangles += st.shadowTriangles;
        ++counted;
      }
    }
    if (frames.size() > framesBefore)
      cpuPerFrame = (ProcessCpuMs() - cpuStart) / static_cast<double>(frames.size() - framesBefore);
    eng::Window::Close();
    eng::Store::SetCurrent(nullptr);
  }
  if (frames.empty()) return;
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  state.counters["load_ms"] = loadMs;
  state.counters["median_frame_ms"] = median;
  state.counters["fps_median"] = median > 0 ? 1000.0 / median : 0;
  state.counters["max_frame_ms"] = sorted.back();
  state.counters["p99_frame_ms"] = sorted[sorted.size() * 99 / 100];
  state.counters["max_draw_calls"] = drawCalls;
  // Triangles submitted per frame, to the view and to the shadow map.
  state.counters["view_triangles"] = triangles / std::max(1.0, counted);
  state.counters["shadow_triangles"] = shadowTriangles / std::max(1.0, counted);
  state.counters["cpu_ms_per_frame"] = cpuPerFrame;
  state.counters["goal_median_frame_ms"] = 7;
  state.counters["goal_p99_frame_ms"] = 12;
}
BENCHMARK(BM_WindowedLevel0Frames)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
