// Follow-camera settings carried by whatever a camera may follow, so each
// target brings its own framing instead of the cameras knowing every target.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class CamStats : public eng::Component {
 public:
  float distance = 0;
  float height = 0;
  float rotationDamping = 0;
  float heightDamping = 0;

  static void Reflect(eng::ClassBuilder<CamStats>& b);
};

}  // namespace game
