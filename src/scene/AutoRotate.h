// Spinning prop: turns its object about its own axes at a steady rate, for
// fans, radar dishes and pickups that should catch the eye.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class AutoRotate : public eng::Component {
 public:
  eng::Vector3 speed{0, 40, 0};  // degrees per second about local x, y, z

  void Update() override;
  static void Reflect(eng::ClassBuilder<AutoRotate>& b);
};

}  // namespace game
