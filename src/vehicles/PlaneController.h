// The plane stage's flight component. The mission hub tells a plane stage by
// this component and starts before it, since the plane reads the hub's
// `player` when it starts.
#pragma once

#include "platform/core/Engine.h"

namespace eng {
class Rigidbody;
}

namespace game {

// Fields only for now; flight, health and the loss report come with its own
// component work.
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

  static void Reflect(eng::ClassBuilder<PlaneController>& b);

 private:
  eng::Ref<eng::Rigidbody> rb;
  int layerMask = 1;
  float forwardInput = 0;
  bool takeVerticalInput = false;
  bool takeHorizontalInput = false;
  bool isGrounded = true;
  bool deadOnce = true;
};

}  // namespace game
