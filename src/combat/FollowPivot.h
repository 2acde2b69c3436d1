// The point the follow camera trails, turned on its own rather than with the
// body: it follows the body's heading only once the body has run that way for
// a moment, and no faster than a set rate, so a tap of the stick turns the
// character without swinging the whole view. While aiming the body is turned
// by the view, so the pivot simply keeps its heading.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class FollowPivot : public eng::Component {
 public:
  float followDelay = 0.35f;  // seconds a new heading must be held before the view follows
  float turnRate = 100;       // degrees per second at full running speed
  float fullSpeed = 4;        // m/s at which the full rate applies
  float minSpeed = 0.3f;      // below this the view does not follow

  void OnEnable() override;
  void Update() override;

  float yaw() const { return yaw_; }

  static void Reflect(eng::ClassBuilder<FollowPivot>& b);

 private:
  void Snap();

  float yaw_ = 0;
  float heldFor_ = 0;
};

}  // namespace game
