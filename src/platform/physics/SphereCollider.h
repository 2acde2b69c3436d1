// Sphere collider; a non-uniform scale uses its largest axis, as a sphere
// cannot be squashed.
#pragma once

#include "platform/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Kind kind() const override { return Kind::Sphere; }
  static void Reflect(ClassBuilder<SphereCollider>& b);
};

}  // namespace eng
