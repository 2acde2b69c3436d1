// Follow camera of the plane stage, on the main camera beside the other
// follow behaviours; the mission hub switches exactly one of them on. It
// moves every physics step, in step with the plane it follows.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class PlaneCameraSmoothFollow : public eng::Component {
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

  void FixedUpdate() override;
  static void Reflect(eng::ClassBuilder<PlaneCameraSmoothFollow>& b);
};

}  // namespace game
