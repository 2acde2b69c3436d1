// Box collider: an axis-aligned box in its object's space, scaled with it.
#pragma once

#include "platform/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  Vector3 size{1, 1, 1};
  Kind kind() const override { return Kind::Box; }
  static void Reflect(ClassBuilder<BoxCollider>& b);
};

}  // namespace eng
