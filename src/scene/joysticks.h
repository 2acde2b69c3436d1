// Cockpit stick of the plane model: keys Z and X roll it about its local z
// axis within plus and minus 30 degrees.
#pragma once

#include "platform/core/Component.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class joysticks : public eng::Component {
 public:
  int turnSpeed = 50;  // degrees per second

  void Update() override;
  static void Reflect(eng::ClassBuilder<joysticks>& b);
};

}  // namespace game
