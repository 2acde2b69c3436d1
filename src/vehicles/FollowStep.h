// The one follow step shared by the vehicle follow cameras (plane camera on
// the main camera, and the stand-alone follow camera): they differ only in
// when they run and whether a missing target is tolerated.
#pragma once

#include "platform/core/Engine.h"

namespace game {

struct FollowSettings {
  float distance = 3.0f;
  float height = 3.0f;
  float damping = 5.0f;
  bool smoothRotation = true;
  bool followBehind = true;
  float rotationDamping = 10.0f;
};

// Moves `camera` one step of `dt` toward the point behind (or in front of)
// and above `target` in the target's frame, turns it to the target, and pulls
// it in to scenery on the default layer between the target and that point.
void FollowStep(eng::Transform& camera, const eng::Transform& target, const FollowSettings& s, float dt);

}  // namespace game
