// Wheel collider component: registration with the physics module, which runs
// the suspension and tyre model each step, and the pose for drawing.
#include "platform/physics/WheelCollider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

// Links a wheel to its body, its drawn pose and its ground contact. The search for the body starts
// at the wheel's own object and climbs the parents to the first live Rigidbody, or null. The pose
// and contact are read from private members that the physics module keeps up to date between
// OnEnable and OnDisable.
Rigidbody* WheelCollider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components())
      if (auto* rb = detail::As<Rigidbody>(c.get()); rb && rb->isLive()) return rb;
  }
  return nullptr;
}

void WheelCollider::GetWorldPose(Vector3& pos, Quaternion& rot) const {
  const Transform& t = transform();
  // Negative means not simulated yet, so the wheel hangs at full travel, 0.3 below its centre by
  // default.
  float travel = suspensionLength_ < 0 ? suspensionDistance : suspensionLength_;
  pos = t.TransformPoint(center) - t.up() * travel;
  // Applied right to left: spin about the axle, then steering, then the body's rotation. Swapping
  // the first two would stop the axle turning with the steering.
  rot = t.rotation() * Quaternion::Euler(0, steerAngle, 0) * Quaternion::Euler(spinDegrees_, 0, 0);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::OnEnable() { PhysicsWorld::Install(gameObject().engine()).AddWheel(*this); }

void WheelCollider::OnDisable() {
  if (auto* w = gameObject().engine().FindModule<PhysicsWorld>()) w->RemoveWheel(*this);
  // Stops GetGroundHit from handing out an old contact, with its collider pointer, while the wheel
  // is off.
  grounded_ = false;
}

void WheelCollider::Reflect(ClassBuilder<WheelCollider>& b) {
  b.Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("suspensionSpring", &WheelCollider::suspensionSpring)
      .Field("suspensionDamper", &WheelCollider::suspensionDamper)
      .Field("forwardFriction", &WheelCollider::forwardFriction)
      .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .Field("mass", &WheelCollider::mass)
      .Field("center", &WheelCollider::center)
      .Field("steerAngle", &WheelCollider::steerAngle)
      .Field("motorTorque", &WheelCollider::motorTorque)
      .Field("brakeTorque", &WheelCollider::brakeTorque);
}

ENG_COMPONENT(WheelCollider, 0);

}  // namespace eng
