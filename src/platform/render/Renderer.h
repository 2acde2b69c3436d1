// The drawing module: each frame draws every live MeshRenderer through the
// main camera (shadow pass, opaque front to back, world drawers, transparent
// back to front), then the interface overlays, then swaps. Installed by
// Window::Open; headless runs have none, and overlays/drawers just wait.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace eng {

// Collects camera-facing quads and lines for one frame (particles use it).
class WorldDraw {
 public:
  void Billboard(Vector3 pos, float size, Color c);
  void Line(Vector3 a, Vector3 b, Color c);

  struct Quad { Vector3 pos; float size; Color color; };
  struct Segment { Vector3 a, b; Color color; };
  std::vector<Quad> quads;
  std::vector<Segment> lines;
};

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int shadowTriangles = 0;  // drawn into the shadow map
  float frameMs = 0;  // time the last frame's drawing took on the CPU side
};

class Renderer : public EngineModule {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;
  int order() const override { return 1000; }
  void Render() override;

  // Overlays run after the world in ascending order (ties: first added).
  static int AddOverlay(int order, std::function<void()> draw);
  static void RemoveOverlay(int id);
  static int AddWorldDrawer(std::function<void(WorldDraw&)> draw);
  static void RemoveWorldDrawer(int id);

  // Counters of the last drawn frame.
  static RenderStats stats();
  // The built-in counters overlay (frame time, draw calls, triangles).
  static void SetStatsOverlay(bool on);
  static bool statsOverlay();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
