// Collider base: registers with the physics module while live, so
// deactivating an object takes its shapes out of the world and reactivating
// puts them back where the transform then is.
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

Collider::Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isLive()) return rb;
  }
  return nullptr;
}

Vector3 Collider::worldCenter() const { return transform().TransformPoint(center); }

void Collider::Awake() { PhysicsWorld::Install(gameObject().engine()); }

void Collider::OnEnable() { PhysicsWorld::Install(gameObject().engine()).AddCollider(*this); }

void Collider::OnDisable() {
  if (auto* w = gameObject().engine().FindModule<PhysicsWorld>()) w->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (auto* w = gameObject().engine().FindModule<PhysicsWorld>()) w->RemoveCollider(*this);
}

void Collider::Reflect(ClassBuilder<Collider>& b) {
  b.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("friction", &Collider::friction)
      .Field("bounciness", &Collider::bounciness);
}

}  // namespace eng
