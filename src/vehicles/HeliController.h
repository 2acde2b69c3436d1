// The helicopter's flight model: an engine force that builds while climbing
// and drains otherwise, lift, yaw, forward thrust, speed and height caps, and
// a stabilisation that steers the physics body back to level while the
// visible body (`copterBody`) tilts for show. The engine force drives the
// rotors, the engine sound and whether the body counts as airborne. Its
// controls count only while it is the mission's current stage: a parked
// helicopter reads no input and its engine winds down.
#pragma once

#include <array>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace eng {
class Rigidbody;
}

namespace game {

class HeliController : public eng::Component {
 public:
  // Tuning comes from the scene (the Helicopter template); zero until set.
  bool EnableControls = false;
  bool MouseControl = false;
  float MaxHeight = 0;
  float MaxSpeed = 0;
  float moveSpeed = 0;
  float MaxAngle = 0;
  float MaxEngineForce = 0;
  float CurEngineForce = 1300.0f;
  float RotationSpeed = 0;  // radians per second
  float TiltSpeed = 0;
  float bodyTiltSpeed = 0;  // degrees per second
  float bodyTiltBackSpeed = 0;
  float rayDistanceDown = 0;
  float StabilizationForce = 0;
  eng::Ref<eng::Transform> copterBody;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // EnableControls, and this helicopter is the current stage (or no mission runs).
  bool controlled() const;

  // Engine force over its maximum; 0 for a helicopter with no engine at all.
  float GetEngineForceValue() const;
  void RotateAround(float force);
  void EngineSlowDown(float value);

  static float ClampAngle(float angle);

  // Read-outs for the weapons, rotors and tests.
  const std::array<float, 4>& input() const { return _input; }
  bool anyInput() const { return _anyInput; }
  bool takeOff() const { return _takeOff; }
  bool touchingDown() const { return touchDown; }
  eng::Vector3 lastPos() const { return _lastPos; }

  static void Reflect(eng::ClassBuilder<HeliController>& b);

 private:
  void Lift(float dt);
  void Yaw(float dt);
  void Forward(float dt);
  void Stabilise(float dt);
  void AutoLevel(float dt);

  float _minAngle = 360.0f;
  std::array<float, 4> _input{};
  bool _anyInput = false;
  eng::Vector3 _lastPos;
  eng::Ref<eng::Rigidbody> _rigidbody;
  eng::RaycastHit hit;
  bool touchDown = false;
  float _forceToTakeOff = 0;
  bool _takeOff = false;
  eng::Ref<eng::GameObject> _heliPivot;
};

}  // namespace game
