// Rigidbody: forces and velocity edits collect here or go straight to the
// simulated body; the module does the stepping. Without a simulated body
// (not woken, or inactive) reads fall back to the transform and held values.
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

namespace {
// Splits a body's motion between values held in the component and the body the physics module
// simulates. Reads ask the module through BodyState and fall back to the held velocities or the
// transform when it has no answer. Forces and accelerations pile up in pending members, impulses
// go to the module at once if it has a record of the body, and velocity changes pass through the
// setters. OnEnable registers the body; the other methods look the module up here and must allow
// for null.
PhysicsWorld* WorldOf(const Component& c) { return c.gameObject().engine().FindModule<PhysicsWorld>(); }
}  // namespace

Vector3 Rigidbody::velocity() const {
  Vector3 v;
  // BodyState fills its slots in the order position, rotation, velocity, angular velocity; null
  // marks the ones not wanted.
  if (PhysicsWorld* w = WorldOf(*this); w && w->BodyState(*this, nullptr, nullptr, &v, nullptr)) return v;
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (isKinematic) return;
  // The held copy is written even when the module has the body, so the fallback in velocity() has
  // a value to give.
  velocity_ = v;
  if (PhysicsWorld* w = WorldOf(*this)) w->SetBodyVelocity(*this, &v, nullptr);
}

Vector3 Rigidbody::angularVelocity() const {
  Vector3 v;
  if (PhysicsWorld* w = WorldOf(*this); w && w->BodyState(*this, nullptr, nullptr, nullptr, &v)) return v;
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
  if (isKinematic) return;
  angularVelocity_ = v;
  if (PhysicsWorld* w = WorldOf(*this)) w->SetBodyVelocity(*this, nullptr, &v);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  // A NaN or infinity let in here would stay in the running sum and spoil every later force added
  // to it.
  if (isKinematic || !force.isFinite()) return;
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: acceleration_ += force; break;
    case ForceMode::Impulse: {
      PhysicsWorld* w = WorldOf(*this);
      // With no record of the body, the impulse becomes a change of the held velocity: 10 on a
      // mass of 2 adds 5. The floor on mass prevents a division by zero.
      if (w && proxy_) w->ApplyImpulse(*this, force, Vector3());
      else velocity_ += force / std::max(mass, 1e-4f);
      break;
    }
    // Starts from velocity(), not velocity_, as the held value can lag behind the simulated one.
    case ForceMode::VelocityChange: SetVelocity(velocity() + force); break;
  }
  WakeUp();
}

// Turns the force from the body's own axes to world axes, which AddForce expects.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (isKinematic || !torque.isFinite()) return;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: angularAcceleration_ += torque; break;
    case ForceMode::Impulse: {
      PhysicsWorld* w = WorldOf(*this);
      if (w && proxy_) w->ApplyImpulse(*this, Vector3(), torque);
      else angularVelocity_ += torque / std::max(mass, 1e-4f);
      break;
    }
    case ForceMode::VelocityChange: SetAngularVelocity(angularVelocity() + torque); break;
  }
  WakeUp();
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  AddForce(force, mode);
  // The lever arm runs from the centre of mass: a force of (0, 0, 10) applied 2 along x gives a
  // torque of (0, -20, 0).
  AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  Vector3 at = worldCenterOfMass();
  float distance = Vector3::Distance(at, center);
  if (radius > 0 && distance > radius) return;
  // Force 100 at distance 4 with radius 10 is scaled by 0.6 to 60. The distance is to the true
  // centre; only the direction uses the lowered one.
  float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  Vector3 dir = at - (center - Vector3(0, upwardsModifier, 0));
  // A body sitting on the lowered centre has no direction to normalise, so it is pushed straight
  // up.
  dir = dir.sqrMagnitude() > 1e-12f ? dir.normalized() : Vector3::up();
  AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
  moveTarget_ = p;
  hasMoveTarget_ = true;
  // Without a record in the module the transform moves at once, so position() already gives the
  // new place.
  if (!proxy_) transform().SetPosition(p);
  else if (PhysicsWorld* w = WorldOf(*this)) w->TouchBody(*this);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  rotateTarget_ = q;
  hasRotateTarget_ = true;
  if (!proxy_) transform().SetRotation(q);
  else if (PhysicsWorld* w = WorldOf(*this)) w->TouchBody(*this);
}

Vector3 Rigidbody::position() const {
  Vector3 p;
  if (PhysicsWorld* w = WorldOf(*this); w && w->BodyState(*this, &p, nullptr, nullptr, nullptr)) return p;
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  Quaternion q;
  if (PhysicsWorld* w = WorldOf(*this); w && w->BodyState(*this, nullptr, &q, nullptr, nullptr)) return q;
  return transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (centerOfMass == Vector3()) return position();
  // The pose read once: the same sums as position() + CentreOffset(rotation()).
  Vector3 p;
  Quaternion q;
  if (PhysicsWorld* w = WorldOf(*this); w && w->BodyState(*this, &p, &q, nullptr, nullptr)) return p + CentreOffset(q);
  return transform().position() + CentreOffset(transform().rotation());
}

Vector3 Rigidbody::CentreOffset(const Quaternion& rot) const {
  if (centerOfMass == Vector3()) return Vector3();
  // Scale comes before rotation because the centre is in local space: (0, 1, 0) at scale 2, turned
  // 180 degrees about x, gives (0, -2, 0).
  return rot * Vector3::Scale(transform().lossyScale(), centerOfMass);
}

void Rigidbody::WakeUp() {
  if (PhysicsWorld* w = WorldOf(*this)) w->WakeBody(*this, true);
}

void Rigidbody::Sleep() {
  if (PhysicsWorld* w = WorldOf(*this)) w->WakeBody(*this, false);
}

bool Rigidbody::IsSleeping() const {
  PhysicsWorld* w = WorldOf(*this);
  return w && w->BodySleeping(*this);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds the part due to spin: turning at (0, 2, 0), a point 3 along x from the centre of mass
  // gains (0, 0, -6).
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::OnEnable() { PhysicsWorld::Install(gameObject().engine()).AddBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (PhysicsWorld* w = WorldOf(*this)) w->RemoveBody(*this);
}

void Rigidbody::Reflect(ClassBuilder<Rigidbody>& b) {
  b.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints)
      .Field("centerOfMass", &Rigidbody::centerOfMass)
      .Field("sleepThreshold", &Rigidbody::sleepThreshold)
      .Op("WakeUp", &Rigidbody::WakeUp)
      .Op("Sleep", &Rigidbody::Sleep);
}

ENG_COMPONENT(Rigidbody, 0);

}  // namespace eng
