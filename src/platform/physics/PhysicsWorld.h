// The physics module: one simulated world per engine, installed the first
// time a body or collider wakes. Each fixed step it pushes moved transforms
// and changed fields into the world, runs wheels, steps, writes bodies back
// to their transforms and delivers trigger and collision calls.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace eng {

class Collider;
class Rigidbody;
class WheelCollider;

class PhysicsWorld : public EngineModule {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  int order() const override { return -100; }
  void PhysicsStep(float dt) override;
  void OnSceneUnloaded() override;

  // The current engine's world, or null when nothing physical exists yet.
  static PhysicsWorld* Current();
  static PhysicsWorld& Install(Engine& engine) { return engine.Module<PhysicsWorld>(); }

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);

  // Pushes transforms moved by code and changed fields into the world.
  void Sync();

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     int layerMask);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask);

  // Read by Rigidbody between steps.
  bool BodyState(const Rigidbody& rb, Vector3* pos, Quaternion* rot, Vector3* vel, Vector3* angVel) const;
  void SetBodyVelocity(Rigidbody& rb, const Vector3* vel, const Vector3* angVel);
  void WakeBody(Rigidbody& rb, bool awake);
  // Code asked something of the body for the next step (a move or a turn):
  // it is looked at then even if asleep.
  void TouchBody(Rigidbody& rb);
  bool BodySleeping(const Rigidbody& rb) const;
  // Applies an impulse (and angular impulse, world) to the body now.
  void ApplyImpulse(Rigidbody& rb, const Vector3& impulse, const Vector3& angularImpulse);
  // World inverse inertia applied to a vector (angular impulse -> angular velocity change).
  Vector3 InverseInertiaTimes(const Rigidbody& rb, const Vector3& v) const;

  std::uint64_t stepCount() const { return steps_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::uint64_t steps_ = 0;
};

}  // namespace eng
