// Elevator control surface of the plane model: keys A and S tilt it about
// its local x axis, between `angle` (down) and 40 degrees (up).
#pragma once

#include "platform/core/Component.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class elevators : public eng::Component {
 public:
  int turnSpeed = 50;  // degrees per second
  int angle = -30;     // lowest signed angle allowed

  void Update() override;
  static void Reflect(eng::ClassBuilder<elevators>& b);
};

}  // namespace game
