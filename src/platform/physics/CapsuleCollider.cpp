// Capsule collider registration and scene fields.
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Engine.h"

namespace eng {

// Adds the capsule's three size fields to the inherited collider ones; values are stored raw, and
// Collider::CapsuleSize clamps them on use.
void CapsuleCollider::Reflect(ClassBuilder<CapsuleCollider>& b) {
  InheritReflection<Collider>(b);
  b.Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

ENG_COMPONENT(CapsuleCollider, 0);

}  // namespace eng
