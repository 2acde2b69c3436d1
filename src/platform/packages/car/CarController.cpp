// Car driving on wheel colliders: pedals and steering read from virtual input
// each physics step, torque tapered toward the top speed, a brake pedal that
// turns into reverse once the car has stopped, steering that eases in and
// narrows with speed, downforce and a righting push so the body stays upright.
#include "platform/packages/car/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace eng {

namespace {

// Below this speed a brake press counts as "reverse" and a gas press while
// rolling backwards as "brake".
constexpr float kStandstill = 0.6f;

float Button(const std::string& name) { return !name.empty() && VirtualInput::GetButton(name) ? 1.0f : 0.0f; }
float Axis(const std::string& name) { return name.empty() ? 0.0f : VirtualInput::GetAxis(name); }

}  // namespace

Rigidbody* CarController::body() const { return GetComponent<Rigidbody>().get(); }

float CarController::forwardSpeed() const {
  Rigidbody* rb = body();
  return rb ? Vector3::Dot(rb->velocity(), transform().forward()) : 0.0f;
}

void CarController::Awake() {
  if (Rigidbody* rb = body()) rb->centerOfMass = centerOfMass;
}

void CarController::ReadInput() {
  if (onlyWhenFollowed && !CarCamera::IsFollowed(transform())) {
    gas_ = brake_ = steerIn_ = 0;
    return;
  }
  const float pedal = Axis(pedalAxis);
  gas_ = std::clamp(Button(gasButton) + std::max(0.0f, pedal), 0.0f, 1.0f);
  brake_ = std::clamp(Button(brakeButton) + std::max(0.0f, -pedal), 0.0f, 1.0f);
  steerIn_ = std::clamp(Axis(steerAxis) + Button(steerRightButton) - Button(steerLeftButton), -1.0f, 1.0f);
}

void CarController::Drive(float dt) {
  const float speed = forwardSpeed();
  float motor = 0, brake = 0;
  if (gas_ > 0 && speed < -kStandstill) {
    brake = gas_ * maxBrakeTorque;  // rolling backwards: gas stops the car first
  } else if (gas_ > 0) {
    // Full torque up to 80 % of the top speed, fading to none at it.
    const float fade = Mathf::Clamp01((topSpeed - speed) / std::max(0.01f, topSpeed * 0.2f));
    motor = gas_ * maxMotorTorque * fade;
  }
  if (brake_ > 0 && speed > kStandstill) {
    brake = std::max(brake, brake_ * maxBrakeTorque);
  } else if (brake_ > 0 && gas_ <= 0) {
    const float fade = Mathf::Clamp01((reverseTopSpeed + speed) / std::max(0.01f, reverseTopSpeed * 0.2f));
    motor = -brake_ * maxMotorTorque * 0.6f * fade;
  }
  if (gas_ <= 0 && brake_ <= 0) brake = coastBrakeTorque;

  // Less lock at speed: full lock at 25 m/s would roll any car.
  const float lock = Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, std::fabs(speed) / std::max(0.01f, topSpeed));
  const float want = steerIn_ * lock;
  const bool returning = std::fabs(want) < std::fabs(steer_) || want * steer_ < 0;
  steer_ = Mathf::MoveTowards(steer_, want, (returning ? steerReturnSpeed : steerSpeed) * dt);

  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider* w = wheels[i].get();
    if (!w) continue;
    const bool front = i < 2;
    const bool driven = front ? driveFront : driveRear;
    w->steerAngle = front ? steer_ : 0.0f;
    w->motorTorque = driven ? motor : 0.0f;
    w->brakeTorque = brake;
  }
}

void CarController::KeepUpright() {
  Rigidbody* rb = body();
  if (!rb) return;
  rb->AddForce(-transform().up() * (downforce * std::fabs(forwardSpeed())));
  // A gentle righting push once the car tips past the angle, and a damping
  // of the roll and pitch rates, so a kerb or a hard turn never lays it over.
  const Vector3 up = transform().up();
  const float tilt = Vector3::Angle(up, Vector3::up());
  const Vector3 w = rb->angularVelocity();
  const Vector3 tiltRate = w - Vector3::up() * Vector3::Dot(w, Vector3::up());
  if (tilt > uprightAngle) {
    const Vector3 axis = Vector3::Cross(up, Vector3::up()).normalized();
    rb->AddTorque(axis * (uprightTorque * tilt * Mathf::Deg2Rad) - tiltRate * 2.0f, ForceMode::Acceleration);
  }
}

void CarController::FixedUpdate() {
  ReadInput();
  Drive(Time::fixedDeltaTime());
  KeepUpright();
}

void CarController::LateUpdate() {
  for (size_t i = 0; i < wheels.size() && i < wheelModels.size(); ++i) {
    WheelCollider* w = wheels[i].get();
    Transform* model = wheelModels[i].get();
    if (!w || !model) continue;
    Vector3 pos;
    Quaternion rot;
    w->GetWorldPose(pos, rot);
    if (placed_.size() <= i) placed_.resize(i + 1);
    PlacedWheel& last = placed_[i];
    // Plain float comparison: a NaN never counts as the same, so it is set as before.
    if (last.model == model->instanceId() && last.stamp == model->changeStamp() && last.pos == pos && last.rot == rot)
      continue;
    model->SetPositionAndRotation(pos, rot);
    last = {pos, rot, model->instanceId(), model->changeStamp()};
  }
}

void CarController::OnDisable() {
  for (const auto& w : wheels) {
    if (!w) continue;
    w->motorTorque = 0;
    w->steerAngle = 0;
    w->brakeTorque = 0;
  }
  steer_ = gas_ = brake_ = steerIn_ = 0;
}

void CarController::Reflect(ClassBuilder<CarController>& b) {
  b.Field("wheels", &CarController::wheels)
      .Field("wheelModels", &CarController::wheelModels)
      .Field("driveFront", &CarController::driveFront)
      .Field("driveRear", &CarController::driveRear)
      .Field("maxMotorTorque", &CarController::maxMotorTorque)
      .Field("maxBrakeTorque", &CarController::maxBrakeTorque)
      .Field("coastBrakeTorque", &CarController::coastBrakeTorque)
      .Field("topSpeed", &CarController::topSpeed)
      .Field("reverseTopSpeed", &CarController::reverseTopSpeed)
      .Field("maxSteerAngle", &CarController::maxSteerAngle)
      .Field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
      .Field("steerSpeed", &CarController::steerSpeed)
      .Field("steerReturnSpeed", &CarController::steerReturnSpeed)
      .Field("downforce", &CarController::downforce)
      .Field("uprightTorque", &CarController::uprightTorque)
      .Field("uprightAngle", &CarController::uprightAngle)
      .Field("centerOfMass", &CarController::centerOfMass)
      .Field("gasButton", &CarController::gasButton)
      .Field("brakeButton", &CarController::brakeButton)
      .Field("steerLeftButton", &CarController::steerLeftButton)
      .Field("steerRightButton", &CarController::steerRightButton)
      .Field("steerAxis", &CarController::steerAxis)
      .Field("pedalAxis", &CarController::pedalAxis)
      .Field("onlyWhenFollowed", &CarController::onlyWhenFollowed);
}

ENG_COMPONENT(CarController, 0);

}  // namespace eng
