// The car component of our car package: wheeled-car driving on the physics
// layer's wheel colliders. The game tells a car stage by the presence of this
// component, so it knows nothing of the game; its inputs are virtual input
// names (on-screen car controls and the desktop mapping feed the same names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

class WheelCollider;
class Rigidbody;

class CarController : public Component {
 public:
  // Wheels in the order front left, front right, rear left, rear right. The
  // front pair steers; `driveFront` / `driveRear` pick the driven axles.
  std::vector<Ref<WheelCollider>> wheels;
  // Drawn wheels, one per wheel collider (same order); each is put at its
  // collider's pose every frame. Entries may be left empty.
  std::vector<Ref<Transform>> wheelModels;
  bool driveFront = false;
  bool driveRear = true;

  float maxMotorTorque = 1600;    // newton metres per driven wheel at full gas
  float maxBrakeTorque = 4000;    // per wheel at full brake
  float coastBrakeTorque = 60;    // rolling resistance with no pedal pressed
  float topSpeed = 26;            // metres per second, forward
  float reverseTopSpeed = 7;
  float maxSteerAngle = 32;       // degrees at standstill
  float highSpeedSteerAngle = 9;  // degrees at top speed: keeps the car on its wheels
  float steerSpeed = 110;         // degrees per second toward the wanted lock
  float steerReturnSpeed = 180;   // degrees per second back to centre
  float downforce = 12;           // newtons per (metre per second) pressing the car down
  float uprightTorque = 6;        // angular acceleration per radian of tilt, while tipped
  float uprightAngle = 25;        // tilt (degrees) beyond which the car rights itself
  Vector3 centerOfMass{0, -0.45f, 0};

  // Virtual input names. Gas and brake also read the "Vertical" axis and
  // steering the "Horizontal" axis (desktop keys, game pad).
  std::string gasButton = "Throttle";
  std::string brakeButton = "Reverse";
  std::string steerLeftButton = "SteerLeft";
  std::string steerRightButton = "SteerRight";
  std::string steerAxis = "Horizontal";
  std::string pedalAxis = "Vertical";

  // Only the car the package camera follows takes input, so a car the
  // player has left (the camera is switched away) rolls to a stop instead
  // of answering the keys that now walk the character.
  bool onlyWhenFollowed = true;

  // Signed speed along the car's nose, metres per second.
  float forwardSpeed() const;
  float currentSteerAngle() const { return steer_; }
  // What the pedals and wheel asked for at the last physics step (-1..1).
  float gasInput() const { return gas_; }
  float brakeInput() const { return brake_; }
  float steerInput() const { return steerIn_; }

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<CarController>& b);

 private:
  void ReadInput();
  void Drive(float dt);
  void KeepUpright();
  Rigidbody* body() const;

  float steer_ = 0;
  float gas_ = 0, brake_ = 0, steerIn_ = 0;
  // The pose last given to each wheel model and the model's change stamp
  // just after: the same pose under an unmoved parent would set the same
  // local values again, so a parked car's wheels cost no inverse each frame.
  struct PlacedWheel {
    Vector3 pos;
    Quaternion rot;
    std::uint64_t model = 0;  // instance id: never reused
    std::uint64_t stamp = 0;
  };
  std::vector<PlacedWheel> placed_;
};

}  // namespace eng
