// Follow camera of the plane stage, on the main camera beside the other
// follow behaviours; the mission hub switches exactly one of them on.
#pragma once

#include "platform/core/Engine.h"

namespace game {

// Fields only for now; the follow step comes with its own component work.
class PlaneCameraSmoothFollow : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float distance = 3.0f;
  float height = 3.0f;
  float damping = 5.0f;
  bool smoothRotation = true;
  bool followBehind = true;
  float rotationDamping = 10.0f;

  static void Reflect(eng::ClassBuilder<PlaneCameraSmoothFollow>& b);
};

}  // namespace game
