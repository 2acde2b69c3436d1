// Static query facade: forwards to the current engine's physics module, and
// answers "nothing there" when no body or collider ever woke.
#include "platform/physics/Physics.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

// Reduces the query overloads to a few module calls: every ray and segment form ends in
// PhysicsWorld::Raycast. The module is looked up on each call, so no state is kept here between
// queries. Results hold plain pointers to colliders and bodies, which RaycastHit follows to reach
// the object or transform, giving null when nothing was hit.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // On a miss `hit` keeps what it held before, as the module fills it only for a collider found.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

bool Physics::Linecast(const Vector3& from, const Vector3& to, RaycastHit& hit, int layerMask) {
  Vector3 d = to - from;
  float len = d.magnitude();
  // The length test must come first, as equal ends would divide by zero. From (0, 0, 0) to (0, 0,
  // 4) this casts 4 units along z.
  return len > 0 && Raycast(from, d / len, hit, len, layerMask);
}

bool Physics::Linecast(const Vector3& from, const Vector3& to, int layerMask) {
  RaycastHit hit;
  return Linecast(from, to, hit, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

void Physics::SyncTransforms() {
  // Does work only for a moved transform, a pending structure change or outdated body boxes; a
  // changed collider size alone waits for the next step.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Sync();
}

}  // namespace eng
