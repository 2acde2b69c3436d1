// The car component of our car package: wheeled-car driving on the physics
// layer. The game tells a car stage by the presence of this component.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

// Presence only for now; driving comes with its own component work.
class CarController : public Component {
 public:
  static void Reflect(ClassBuilder<CarController>& b);
};

}  // namespace eng
// API-READY
