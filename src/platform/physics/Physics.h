// Physics queries and the value types shared by bodies, colliders and game
// code: rays, hits, contacts. The world itself is a module behind these
// static calls (PhysicsWorld), so game code never sees the simulation library.
#pragma once

#include <cmath>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
class Rigidbody;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct Ray {
  Vector3 origin;
  Vector3 direction;
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float d) const { return origin + direction * d; }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject() const;
  Transform* transform() const;
};

struct ContactPoint {
  Vector3 point;
  // Points away from the other collider, toward the one receiving the call.
  Vector3 normal;
};

// Valid only during the OnCollisionEnter call. Describes the other side.
struct Collision {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;
  std::vector<ContactPoint> contacts;
  // Velocity of the other side relative to the receiver just before impact
  // (a box landing on the ground reads upward, as the ground rises to meet it).
  Vector3 relativeVelocity;
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 2;
  static constexpr int AllLayers = -1;
  static constexpr int DefaultRaycastLayers = ~(1 << 2);
  // Whether objects on `layer` (0 to 31) are among those a `mask` lets through.
  static constexpr bool LayerInMask(int layer, int mask) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u);
  }

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = INFINITY,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY,
                      int layerMask = DefaultRaycastLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers);
  static bool Linecast(const Vector3& from, const Vector3& to, RaycastHit& hit,
                       int layerMask = DefaultRaycastLayers);
  static bool Linecast(const Vector3& from, const Vector3& to, int layerMask = DefaultRaycastLayers);
  // Colliders touching the sphere, nearest (to the centre) first.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                              int layerMask = DefaultRaycastLayers);
  static Vector3 gravity() { return {0.0f, -9.81f, 0.0f}; }
  // Pushes transforms moved by code into the world now (queries do it anyway).
  static void SyncTransforms();
};

}  // namespace eng
