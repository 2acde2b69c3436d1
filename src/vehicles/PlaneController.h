// The plane stage's flight component: axis switches that turn and pitch by
// fixed steps, thrust from the mission hub's throttle, gravity that only
// acts when the throttle is cut high above the ground, and the health it
// takes over from the on-foot bar when it is boarded. A parked plane (not
// the mission's current stage) answers nothing and leaves its body alone.
#pragma once

#include "platform/core/Engine.h"

namespace eng {
class Rigidbody;
}

namespace game {

class PlaneController : public eng::Component {
 public:
  eng::Ref<eng::Transform> planeBody;
  float rotationSpeedH = 1.0f;
  float rotationSpeedV = 1.0f;
  float moveSpeed = 500.0f;
  float tiltBackSpeed = 5.0f;
  float tiltSpeedMesh = 5.0f;
  float tiltBackSpeedMesh = 5.0f;
  float takeOffSpeed = 10.0f;
  float steerSpeed = 0.3f;
  float maxMeshTilt = 30.0f;
  float maxVerticalAngle = 50.0f;
  float planeHealth = 100.0f;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Called by the mission hub when the plane becomes the current stage.
  void TakeOverHealth();
  void ReducePlayerHealth(float damage);
  void CallGameLose();

  // Euler readings in 0..360 turned into signed ones past 270 (350 -> -10).
  static float ClampAngle(float angle);

  bool grounded() const { return isGrounded; }

  static void Reflect(eng::ClassBuilder<PlaneController>& b);

 private:
  void FallingStep();

  eng::Ref<eng::Rigidbody> rb;
  int layerMask = 1;
  float forwardInput = 0;
  bool takeVerticalInput = false;
  bool takeHorizontalInput = false;
  bool isGrounded = true;
  bool deadOnce = true;
};

}  // namespace game
