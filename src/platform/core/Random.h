// The engine's one seeded random generator, so runs with the same seed and
// the same inputs play out the same way (tests, bots, bug reports).
#pragma once

#include "platform/core/Engine.h"

namespace eng {

struct Random {
  // Uniform in [min, max].
  static float Range(float min, float max);
  // Uniform in [min, max); max itself when the range is empty.
  static int Range(int min, int max);
  static float value() { return Range(0.0f, 1.0f); }
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  static void InitState(std::uint32_t seed) { Engine::Get().Seed(seed); }
};

}  // namespace eng
