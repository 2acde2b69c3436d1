// A trigger volume that ends the plane stage: the plane is handed to gravity
// at once and the mission moves on four seconds later, by delayed calls that
// still arrive after the spot has switched itself off.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class PlaneLandingSpot : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  void UpdateObj();
  void DisablePlaneNow();

  bool armed() const { return once; }

  static void Reflect(eng::ClassBuilder<PlaneLandingSpot>& b);

 private:
  bool once = true;
};

}  // namespace game
