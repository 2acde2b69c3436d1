// Base of every shape a scene object can collide with. The shape kind and its
// sizes are plain fields; the physics module turns them into simulation
// shapes and notices when game code changes them. The component's enabled
// flag is the collider's; its object's layer is the collider's layer.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace eng {

template <class C> class ClassBuilder;
class PhysicsWorld;

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Terrain };

  bool isTrigger = false;
  Vector3 center;
  float friction = 0.6f;
  float bounciness = 0.0f;

  // The live rigid body this collider moves with (itself or nearest parent),
  // or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // Collider centre in world space.
  Vector3 worldCenter() const;
  // Radius of a sphere about worldCenter() that holds the whole shape
  // (endless for meshes and terrains): a cheap test before a query.
  float boundingRadius() const;
  // A sphere or capsule at world scale `s`, sized as the simulation builds
  // it: the radius, and for a capsule the length of its straight part along
  // local axis `dir` (0 x, 1 y, 2 z). One rule for the physics shapes and for
  // any cheap test that must agree with them.
  struct RoundSize {
    float radius = 0, cylinder = 0;
    int dir = 1;
  };
  static RoundSize SphereSize(float radius, const Vector3& s);
  static RoundSize CapsuleSize(float radius, float height, int direction, const Vector3& s);
  // Gap between this collider's surface and a sphere (below 0: they
  // overlap), by geometry alone; NaN for shapes other than spheres and
  // capsules, or a scale that is not positive.
  float GapToSphere(const Vector3& centre, float radius) const;
  virtual Kind kind() const = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(ClassBuilder<Collider>& b);

 protected:
  Collider();

 private:
  friend class PhysicsWorld;
  void* proxy_ = nullptr;  // the module's record of this collider
};

}  // namespace eng
