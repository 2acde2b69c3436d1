// Short random positional jitter of the camera asked for by weapons. Offsets
// add up frame after frame; whoever places the camera next (the aim ease-back,
// the follow camera) takes them out again.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class ShakeObject : public eng::Component {
 public:
  float shakeTimer = 0;
  float shakeAmount = 0;

  // A new request replaces a running shake.
  void ShakeCamera(float shakePower, float shakeDuration);
  void Update() override;

  static void Reflect(eng::ClassBuilder<ShakeObject>& b);
};

}  // namespace game
