// Collider base: registers with the physics module while live, so
// deactivating an object takes its shapes out of the world and reactivating
// puts them back where the transform then is.
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

Collider::Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components())
      if (auto* rb = detail::As<Rigidbody>(c.get()); rb && rb->isLive()) return rb;
  }
  return nullptr;
}

Vector3 Collider::worldCenter() const { return transform().TransformPoint(center); }

float Collider::boundingRadius() const {
  const Vector3 s = transform().lossyScale();
  const float most = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  switch (kind()) {
    case Kind::Box: {
      const Vector3 size = static_cast<const BoxCollider&>(*this).size;
      return 0.5f * Vector3(size.x * s.x, size.y * s.y, size.z * s.z).magnitude();
    }
    case Kind::Sphere: return std::fabs(static_cast<const SphereCollider&>(*this).radius) * most;
    case Kind::Capsule: {
      const auto& c = static_cast<const CapsuleCollider&>(*this);
      return std::max(std::fabs(c.radius), 0.5f * std::fabs(c.height)) * most;
    }
    case Kind::Mesh:
    case Kind::Terrain: break;
  }
  return std::numeric_limits<float>::infinity();
}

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
