// Drawing cost of a scene of 2,000 small static objects in 3 materials at
// 1280x720, drawn as they are and after merging them per material with
// CombineChildren, in the same run. A timing harness rather than a Google
// Benchmark: each case is a warm-up followed by a fixed run of frames, with
// vsync off, reporting frames per second and draw calls. Needs a display
// (scripts/with-display.sh gives one on a machine without a screen).
#include <algorithm>
#include <chrono>
#include <cstdio>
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

struct Result {
  double fps;
  double medianMs;
  int drawCalls;
};

Result Measure(eng::Engine& engine, int frames) {
  for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0 / 60);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double total = 0;
  for (double m : ms) total += m;
  std::sort(ms.begin(), ms.end());
  return {1000.0 * frames / total, ms[ms.size() / 2], eng::Renderer::stats().drawCalls};
}

}  // namespace

int main() {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  eng::WindowOptions wo;
  wo.vsync = false;
  wo.title = "bench_render";
  if (!eng::Window::Open(engine, wo)) {
    std::printf("bench_render: no display (run it under scripts/with-display.sh)\n");
    return 0;
  }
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
    m->color = eng::Color{0.3f + 0.3f * i, 0.8f - 0.2f * i, 0.4f, 1};
    mats.push_back(m);
  }
  auto box = eng::MeshPrimitives::Box({1, 1, 1});
  auto& scenery = engine.CreateObject("Scenery");
  for (int i = 0; i < 2000; ++i) {
    auto& o = engine.CreateObject("Prop", &scenery.transform());
    o.transform().SetPosition({static_cast<float>(i % 50) * 2.0f - 50, 0.5f, static_cast<float>(i / 50) * 2.0f - 40});
    o.AddComponent<eng::MeshFilter>().sharedMesh = box;
    o.AddComponent<eng::MeshRenderer>().sharedMaterials = {mats[static_cast<size_t>(i) % 3]};
  }

  const int frames = 200;
  Result plain = Measure(engine, frames);
  scenery.AddComponent<game::CombineChildren>();
  Result combined = Measure(engine, frames);

  std::printf("%-12s %10s %12s %11s\n", "case", "fps", "median ms", "draw calls");
  std::printf("%-12s %10.1f %12.2f %11d\n", "as placed", plain.fps, plain.medianMs, plain.drawCalls);
  std::printf("%-12s %10.1f %12.2f %11d\n", "combined", combined.fps, combined.medianMs, combined.drawCalls);
  std::printf("speed-up %.2fx, draw calls %d -> %d\n", combined.fps / plain.fps, plain.drawCalls, combined.drawCalls);
  eng::Window::Close();
  return 0;
}
