// Tank driving and firing. There is no brake: slowing down comes from the
// body's drag of 1 whenever the throttle is off, and from the wheels' own
// friction. The launch impulse grows with the tank's speed so a missile fired
// on the move is not overtaken by its own tank.
#include "vehicles/TankController.h"

#include "combat/FireRateGate.h"
#include "combat/ShakeObject.h"
#include "mission/GameManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/physics/WheelCollider.h"

namespace game {

namespace {
constexpr float kDriveDrag = 0.1f;
constexpr float kIdleDrag = 1.0f;
constexpr float kShakeTime = 0.2f;
constexpr float kShakeAmount = 0.15f;

eng::WheelCollider& Wheel(const std::vector<eng::Ref<eng::WheelCollider>>& wheels, size_t i) {
  if (i >= wheels.size()) throw eng::MissingReference("tankWheels has no entry " + std::to_string(i));
  return wheels[i].Checked();
}
}  // namespace

void TankController::OnEnable() {
  rb = GetComponent<eng::Rigidbody>();
  // A placed template cannot point at the scene's camera. The one to shake is
  // the gameplay camera, known by its tag: a chase camera drawn on top of it
  // (higher depth) carries no shake.
  if (!mainCam) {
    if (eng::Ref<eng::GameObject> tagged = eng::GameObject::FindWithTag("MainCamera"))
      mainCam = tagged->transform();
    else if (eng::Camera* cam = eng::Camera::main())
      mainCam = cam->transform();
  }
}

void TankController::FixedUpdate() {
  // Parked, every button reads released: no torque, the idle drag, wheels straight.
  const bool driven = GameManager::IsActiveStage(gameObject());
  throttle = driven && eng::VirtualInput::GetButton("Throttle");
  reverse = driven && eng::VirtualInput::GetButton("Reverse");
  steerRight = driven && eng::VirtualInput::GetButton("SteerRight");
  steerLeft = driven && eng::VirtualInput::GetButton("SteerLeft");

  const float a = steerRight ? steerAngle : (steerLeft ? -steerAngle : 0.0f);
  Wheel(tankWheels, 0).steerAngle = a;
  Wheel(tankWheels, 1).steerAngle = a;

  float t = 0, d = kIdleDrag;
  if (throttle) {
    t = moveSpeed;
    d = kDriveDrag;
  } else if (reverse) {
    t = -moveSpeed;
  }
  for (const auto& w : tankWheels) {
    w->motorTorque = t;
    rb->drag = d;
  }
}

void TankController::Update() {
  if (!eng::VirtualInput::GetButtonDown("FireMissile") || !GameManager::IsActiveStage(gameObject())) return;
  if (!PassFireRateGate(nextFireTime, missileRate)) return;
  const eng::Transform& spawn = missleSpawnPoint.Checked();
  spawnedMissile = eng::Instantiate(missile.Checked(), spawn.position(), spawn.rotation());
  eng::Rigidbody& body = spawnedMissile->GetComponent<eng::Rigidbody>().Checked();
  body.AddForce(spawnedMissile->transform().forward() * (rb->velocity().magnitude() * missileSpeedAdjustment),
                eng::ForceMode::Impulse);
  ShakeObject& shake = mainCam->GetComponent<ShakeObject>().Checked();
  shake.shakeTimer = kShakeTime;
  shake.shakeAmount = kShakeAmount;
}

void TankController::Reflect(eng::ClassBuilder<TankController>& b) {
  b.Field("tankWheels", &TankController::tankWheels)
      .Field("mainCam", &TankController::mainCam)
      .Field("missleSpawnPoint", &TankController::missleSpawnPoint)
      .Field("missileRate", &TankController::missileRate)
      .Field("moveSpeed", &TankController::moveSpeed)
      .Field("steerAngle", &TankController::steerAngle)
      .Field("missile", &TankController::missile)
      .Field("missileSpeedAdjustment", &TankController::missileSpeedAdjustment)
      .Field("rb", &TankController::rb)
      .Field("throttle", &TankController::throttle)
      .Field("reverse", &TankController::reverse)
      .Field("steerRight", &TankController::steerRight)
      .Field("steerLeft", &TankController::steerLeft)
      .Field("spawnedMissile", &TankController::spawnedMissile)
      .Field("nextFireTime", &TankController::nextFireTime);
}

ENG_COMPONENT(TankController, 0);

}  // namespace game
