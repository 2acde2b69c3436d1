// Scene pieces the render tests build again and again, kept here so the
// windowless and the windowed suites place their cameras the same way.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace eng::render_test {

inline Camera& MakeCamera(Engine& engine, const char* name, Vector3 pos, Vector3 euler, float depth = 0) {
  GameObject& go = engine.CreateObject(name);
  go.transform().SetPosition(pos);
  go.transform().SetEulerAngles(euler);
  Camera& c = go.AddComponent<Camera>();
  c.depth = depth;
  return c;
}

}  // namespace eng::render_test
