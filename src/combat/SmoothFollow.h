// Free-mode follow camera of the on-foot character: trails a target at a set
// distance and height with damped yaw and height, pulls in when level geometry
// hides the target, and looks at it. The mission hub switches it on per stage
// and may retarget it with a target's own follow settings.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class SmoothFollow : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float distance = 10;
  float height = 5;
  float rotationDamping = 0;
  float heightDamping = 0;

  void LateUpdate() override;

  static void Reflect(eng::ClassBuilder<SmoothFollow>& b);
};

}  // namespace game
