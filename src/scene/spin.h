// Propeller and rotor blur: one full negative turn per second about the
// object's own forward axis, through its own position.
#pragma once

#include "platform/core/Component.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class spin : public eng::Component {
 public:
  void Update() override;
  static void Reflect(eng::ClassBuilder<spin>& b);
};

}  // namespace game
