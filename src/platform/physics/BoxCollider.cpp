// Box collider registration and scene fields.
#include "platform/physics/BoxCollider.h"

#include "platform/core/Engine.h"

namespace eng {

void BoxCollider::Reflect(ClassBuilder<BoxCollider>& b) {
  InheritReflection<Collider>(b);
  b.Field("size", &BoxCollider::size);
}

ENG_COMPONENT(BoxCollider, 0);

}  // namespace eng
