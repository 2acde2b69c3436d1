// Stand-alone vehicle follow camera for whatever target it is given; it takes
// its framing from the target's CamStats when it starts, and again whenever
// the mission hub points it at a new tank or helicopter stage, so each
// vehicle brings its own.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class CameraSmoothFollow : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float distance = 3.0f;
  float height = 3.0f;
  float damping = 5.0f;
  bool smoothRotation = true;
  bool followBehind = true;
  float rotationDamping = 10.0f;

  // Takes distance, height and position damping from the target's CamStats;
  // rotationDamping stays the camera's own.
  void SetCamStats();

  void Start() override;
  void FixedUpdate() override;
  static void Reflect(eng::ClassBuilder<CameraSmoothFollow>& b);
};

}  // namespace game
