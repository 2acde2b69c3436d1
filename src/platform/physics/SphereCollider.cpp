// Sphere collider registration and scene fields.
#include "platform/physics/SphereCollider.h"

#include "platform/core/Engine.h"

namespace eng {

void SphereCollider::Reflect(ClassBuilder<SphereCollider>& b) {
  InheritReflection<Collider>(b);
  b.Field("radius", &SphereCollider::radius);
}

ENG_COMPONENT(SphereCollider, 0);

}  // namespace eng
