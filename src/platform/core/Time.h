// Game time as components read it: a thin facade over the running engine so
// game code says Time::deltaTime() instead of threading the engine around.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

struct Time {
  static float deltaTime() { return Engine::Get().deltaTime(); }
  static float time() { return static_cast<float>(Engine::Get().time()); }
  static double timeAsDouble() { return Engine::Get().time(); }
  static float unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime(); }
  static float unscaledTime() { return static_cast<float>(Engine::Get().unscaledTime()); }
  static float smoothDeltaTime() { return Engine::Get().smoothDeltaTime(); }
  static float fixedDeltaTime() { return Engine::fixedDeltaTime; }
  static float timeScale() { return Engine::Get().timeScale(); }
  static void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
  static int frameCount() { return static_cast<int>(Engine::Get().frameCount()); }
};

}  // namespace eng
