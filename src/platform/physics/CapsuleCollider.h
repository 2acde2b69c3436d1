// Capsule collider: `height` is end to end, caps included, along the local
// axis `direction` (0 x, 1 y, 2 z).
#pragma once

#include "platform/physics/Collider.h"

namespace eng {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  Kind kind() const override { return Kind::Capsule; }
  static void Reflect(ClassBuilder<CapsuleCollider>& b);
};

}  // namespace eng
