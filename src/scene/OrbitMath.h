// Angle helpers shared by the two pointer-driven orbit cameras, kept apart so
// both clamp elevation the same way.
#pragma once

#include "platform/core/Math.h"

namespace game {

namespace orbit {

// One wrap into (-360, 360], then a clamp to [min, max].
inline float ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return eng::Mathf::Clamp(angle, min, max);
}

// Euler angles read back lie in [0, 360); an elevation of 350 is really -10,
// and clamping the raw value would flip a camera that looks slightly up to
// the top limit on the first drag.
inline float SignedAngle(float angle) { return angle > 180.0f ? angle - 360.0f : angle; }

}  // namespace orbit

}  // namespace game
