// A moving body. Its settings are public fields that the physics module reads
// every step, so game code (and scene files) may simply assign them. Forces
// collect here and go into the simulation at the next physics step; the
// transform and the body are kept in step both ways by the module.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace eng {

template <class C> class ClassBuilder;
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  // Constraint bits.
  static constexpr int FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126;

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = 0;
  Vector3 centerOfMass;  // local, in the object's space
  // Mass-normalised kinetic energy (v^2 / 2) below which the body may fall
  // asleep; 0 keeps it awake for good.
  float sleepThreshold = 0.005f;

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const Vector3& w);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // Linear fall-off from full strength at the centre to none at `radius`
  // (radius 0: no fall-off); the push direction is taken from a centre
  // lowered by `upwardsModifier`, which throws bodies upward.
  void AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // Kinematic bodies travel there during the next step (pushing what is in
  // the way); dynamic ones are placed there.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  void WakeUp();
  void Sleep();
  bool IsSleeping() const;
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Reflect(ClassBuilder<Rigidbody>& b);

 private:
  friend class PhysicsWorld;
  // From the object's origin to its centre of mass, in world space, with the
  // body turned by `rot`. Nothing when the centre is the origin, which also
  // spares bringing the world scale up to date.
  Vector3 CentreOffset(const Quaternion& rot) const;
  void* proxy_ = nullptr;  // the module's record of this body
  // Pending until the next step, world space.
  Vector3 force_, acceleration_, torque_, angularAcceleration_;
  // Held here while there is no simulated body (inactive, or not built yet).
  Vector3 velocity_, angularVelocity_;
  bool hasMoveTarget_ = false, hasRotateTarget_ = false;
  Vector3 moveTarget_;
  Quaternion rotateTarget_;
};

}  // namespace eng
