// Drawing cost of a scene of 2,000 small static objects in 3 materials at
// 1280x720, drawn as they are and after merging them per material with
// CombineChildren. Each case warms up, then times a fixed run of frames with
// vsync off; frames per second and milliseconds per frame (median) are
// counters beside the goal. Needs a display (scripts/with-display.sh gives
// one on a machine without a screen); skipped without one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/CombineChildren.h"

namespace {

constexpr int kProps = 2000;
constexpr int kFrames = 200;
constexpr double kGoalFps = 60;

// The props on a 50 x 40 grid in front of a camera looking down at them.
void BuildScene(eng::Engine& engine, bool combined) {
  auto& cam = engine.CreateObject("Main Camera");
  cam.AddComponent<eng::Camera>().farClipPlane = 500;
  cam.transform().SetPosition({0, 40, -90});
  cam.transform().LookAt(eng::Vector3{0, 0, 0});
  auto& sun = engine.CreateObject("Sun");
  sun.AddComponent<eng::Light>();
  sun.transform().SetEulerAngles({50, 30, 0});

  std::vector<eng::MaterialPtr> mats;
  for (int i = 0; i < 3; ++i) {
    auto m = std::make_shared<eng::Material>();
    m->name = "bench" + std::to_string(i);
    m->color = eng::Color{0.3f + 0.3f * static_cast<float>(i), 0.8f - 0.2f * static_cast<float>(i), 0.4f, 1};
    mats.push_back(m);
  }
  auto box = eng::MeshPrimitives::Box({1, 1, 1});
  auto& scenery = engine.CreateObject("Scenery");
  for (int i = 0; i < kProps; ++i) {
    auto& o = engine.CreateObject("Prop", &scenery.transform());
    o.transform().SetPosition({static_cast<float>(i % 50) * 2.0f - 50, 0.5f, static_cast<float>(i / 50) * 2.0f - 40});
    o.AddComponent<eng::MeshFilter>().sharedMesh = box;
    o.AddComponent<eng::MeshRenderer>().sharedMaterials = {mats[static_cast<size_t>(i) % 3]};
  }
  if (combined) scenery.AddComponent<game::CombineChildren>();
}

// Argument 0: the props as placed; 1: combined per material.
void BM_RenderProps(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under scripts/with-display.sh)");
    return;
  }
  eng::Log::SetEcho(false);
  std::vector<double> ms;
  int drawCalls = 0;
  for (auto _ : state) {
    eng::Engine engine;
    eng::WindowOptions wo;
    wo.vsync = false;
    wo.title = "bench_render";
    if (!eng::Window::Open(engine, wo)) {
      state.SkipWithError("no window");
      break;
    }
    BuildScene(engine, state.range(0) == 1);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      engine.Step(1.0 / 60);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    drawCalls = eng::Renderer::stats().drawCalls;
    eng::Window::Close();
  }
  if (ms.empty()) return;
  double total = 0;
  for (double m : ms) total += m;
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["fps"] = 1000.0 * static_cast<double>(ms.size()) / total;
  state.counters["fps_median"] = median > 0 ? 1000.0 / median : 0;
  state.counters["median_frame_ms"] = median;
  state.counters["p99_frame_ms"] = ms[ms.size() * 99 / 100];
  state.counters["draw_calls"] = drawCalls;
  state.counters["goal_fps"] = kGoalFps;
}
BENCHMARK(BM_RenderProps)->ArgName("combined")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
