// Draws from the engine's generator; distributions are built per call since
// they are cheap and carry no state worth keeping.
#include "platform/core/Random.h"

namespace eng {

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
  return std::min(d(Engine::Get().random()), max);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(Engine::Get().random());
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

}  // namespace eng
