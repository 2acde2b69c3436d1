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

// Ties a collider's presence in the simulation to its component callbacks, and answers shape
// questions by arithmetic on the transform alone. OnEnable adds a record to the physics module;
// OnDisable and OnDestroy both ask for its removal, and the module ignores the second request.
// SphereSize and CapsuleSize are shared by GapToSphere and the module's shape building, so a
// change to either moves both.
Collider::Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // A body that is not live is passed over, and the search goes on to the parents above it.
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
      // Radius 0.5 with height 2 reaches 1 from the centre; with height 0.6 the radius wins, as
      // the caps stay whole.
      return std::max(std::fabs(c.radius), 0.5f * std::fabs(c.height)) * most;
    }
    case Kind::Mesh:
    case Kind::Terrain: break;
  }
  return std::numeric_limits<float>::infinity();
}

// Expects `s` without signs: the module passes absolute values, and GapToSphere turns away any
// scale that is not positive.
Collider::RoundSize Collider::SphereSize(float radius, const Vector3& s) {
  return {std::max(radius * std::max({s.x, s.y, s.z}), 0.001f), 0.0f, 1};
}

Collider::RoundSize Collider::CapsuleSize(float radius, float height, int direction, const Vector3& s) {
  const int dir = std::clamp(direction, 0, 2);
  const float along = dir == 0 ? s.x : (dir == 1 ? s.y : s.z);
  const float across = dir == 0 ? std::max(s.y, s.z) : (dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
  const float rad = std::max(radius * across, 0.001f);
  // Radius 0.5, height 2, direction 1 and scale (1, 3, 1) leave 2 * 3 - 2 * 0.5 = 5 of straight
  // part; a height below two radii gives 0, a ball.
  return {rad, std::max(0.0f, height * along - 2.0f * rad), dir};
}

float Collider::GapToSphere(const Vector3& centre, float radius) const {
  const Vector3 s = transform().lossyScale();
  // Negated as a whole so that a NaN scale is turned away too.
  if (!(s.x > 0 && s.y > 0 && s.z > 0)) return std::numeric_limits<float>::quiet_NaN();
  const Vector3 c = worldCenter();
  if (kind() == Kind::Sphere) {
    const RoundSize r = SphereSize(static_cast<const SphereCollider&>(*this).radius, s);
    return (c - centre).magnitude() - r.radius - radius;
  }
  if (kind() != Kind::Capsule) return std::numeric_limits<float>::quiet_NaN();
  const auto& cc = static_cast<const CapsuleCollider&>(*this);
  const RoundSize r = CapsuleSize(cc.radius, cc.height, cc.direction, s);
  const Vector3 local = r.dir == 0 ? Vector3::right() : (r.dir == 1 ? Vector3::up() : Vector3::forward());
  const Vector3 axis = transform().rotation() * local;
  const float half = 0.5f * r.cylinder;
  // Picks the nearest point on the middle segment: with `half` 0.5, a centre 3 along the axis
  // clamps to 0.5, the cap's centre.
  const float t = std::clamp(Vector3::Dot(centre - c, axis), -half, half);
  return (c + axis * t - centre).magnitude() - r.radius - radius;
}

void Collider::Awake() { PhysicsWorld::Install(gameObject().engine()); }

void Collider::OnEnable() { PhysicsWorld::Install(gameObject().engine()).AddCollider(*this); }

void Collider::OnDisable() {
  // Looks the module up rather than installing it: without one there is no record to remove.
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
