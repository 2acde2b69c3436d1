// Ray-cast wheel: a suspension spring along the body's down axis, with tyre
// forces from motor and brake torque and from sideways slip, applied to the
// Rigidbody found in its parents. The wheel itself has no collision shape.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace eng {

template <class C> class ClassBuilder;
class PhysicsWorld;

struct WheelHit {
  Vector3 point;
  Vector3 normal;
  float force = 0;  // suspension force along the normal, newtons
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  float suspensionSpring = 35000.0f;
  float suspensionDamper = 4500.0f;
  float forwardFriction = 1.0f;
  float sidewaysFriction = 1.0f;
  float mass = 20.0f;
  Vector3 center;
  // Set by game code each step.
  float steerAngle = 0;  // degrees, positive turns right
  float motorTorque = 0;
  float brakeTorque = 0;

  // Where to draw the wheel: suspension travel, steering and spin included.
  void GetWorldPose(Vector3& pos, Quaternion& rot) const;
  bool isGrounded() const { return grounded_; }
  float rpm() const { return rpm_; }
  bool GetGroundHit(WheelHit& hit) const;
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<WheelCollider>& b);

 private:
  friend class PhysicsWorld;
  bool registered_ = false;
  bool grounded_ = false;
  float rpm_ = 0;
  float spinDegrees_ = 0;
  float suspensionLength_ = -1;  // current, from the wheel top; -1 = not simulated yet
  float lastCompression_ = 0;
  WheelHit hit_;
};

}  // namespace eng
