// Plane flight. The axes are switches past +-0.8 so a thumb resting on the
// stick never steers; turn and pitch steps rewrite the world roll as 0, and
// the bank is only shown on the body mesh, never on the physics body. The
// falling pull runs per frame, so a frozen game (time scale 0) skips it
// rather than piling up pull that would jolt the plane on resume.
#include "vehicles/PlaneController.h"

#include <cmath>

#include "combat/PlayerController.h"
#include "mission/GameManager.h"
#include "platform/core/Time.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Slider.h"

namespace game {

namespace {
constexpr float kGroundRay = 20.0f;
// Throttle below this counts as cut: at 0.04 an airborne plane falls, at 0.05 it does not.
constexpr float kGravityOffThrottle = 0.05f;
constexpr float kAxisSwitch = 0.8f;
constexpr float kFallPull = -10.0f;

// Reaches the bar through the hub's player, whose first child must carry the PlayerController.
// Plane and on-foot play share this one bar, so reordering the player's children breaks both
// callers here.
eng::Slider& OnFootHealthBar() {
  GameManager& hub = GameManager::instance.Checked();
  eng::GameObject& onFoot = hub.player->GetChild(0).gameObject();
  return onFoot.GetComponent<PlayerController>()->playerHealthSlider.Checked();
}
}  // namespace

float PlaneController::ClampAngle(float angle) {
  // Meant for readings in 0..360: 30 stays 30 and 330 becomes -30, while 200 stays 200. A negative
  // input loses its sign, -10 giving 10.
  float a = std::fabs(angle);
  if (a > 270.0f) a -= 360.0f;
  return a;
}

void PlaneController::Start() { rb = GetComponent<eng::Rigidbody>(); }

void PlaneController::TakeOverHealth() { planeHealth = OnFootHealthBar().value; }

void PlaneController::Update() {
  if (!GameManager::IsActiveStage(gameObject())) return;
  forwardInput = GameManager::instance->forwardInput;
  const float speed = rb->velocity().magnitude();
  // Both tests are strict and use total speed, not forward speed. With the defaults of 10 and 0.3,
  // a plane moving at 5 can turn but not yet pitch.
  takeVerticalInput = speed > takeOffSpeed;
  takeHorizontalInput = speed > steerSpeed;
  // isGrounded comes from the latest physics step, while the throttle was copied just above.
  if (forwardInput < kGravityOffThrottle && !isGrounded) {
    FallingStep();
  } else {
    rb->useGravity = false;
  }
}

void PlaneController::FallingStep() {
  if (eng::Time::deltaTime() <= 0.0f) return;  // paused: nothing moves
  rb->useGravity = true;
  // Scaled by mass so that heavy and light planes are pulled alike; this comes on top of the
  // gravity switched on above.
  rb->AddForce(eng::Vector3::up() * (rb->mass * kFallPull));
  eng::Transform& t = transform();
  const eng::Vector3 e = t.eulerAngles();
  // The limit is tested before the step, so it can be passed by less than one step: with a limit
  // of 50 and a step of 1, 49.5 goes to 50.5 and then stops.
  if (ClampAngle(e.x) < maxVerticalAngle) t.SetEulerAngles({e.x + rotationSpeedV, e.y, 0.0f});
}

void PlaneController::FixedUpdate() {
  if (!GameManager::IsActiveStage(gameObject())) return;
  eng::Transform& t = transform();
  const float dt = eng::Time::deltaTime();
  // The ray runs 20 units along the plane's own down axis, so a plane flying low over a surface in
  // layerMask also counts as grounded.
  isGrounded = eng::Physics::Raycast(t.position(), -t.up(), kGroundRay, layerMask);

  eng::Transform& body = planeBody.Checked();
  const float h = eng::VirtualInput::GetAxis("Horizontal");
  // An axis between 0 and 0.8 either way matches no branch, so the plane neither turns nor levels
  // and the mesh keeps its bank. LerpAngle takes the short way round: with dt 0.02 and speed 5, a
  // roll of 350 moves a tenth of the way, to 351.
  if (h == 0.0f || !takeHorizontalInput) {
    const float roll = body.localEulerAngles().z;
    body.SetLocalEulerAngles({0.0f, 0.0f, eng::Mathf::LerpAngle(roll, 0.0f, dt * tiltBackSpeedMesh)});
  } else if (h > kAxisSwitch) {
    const eng::Vector3 e = t.eulerAngles();
    t.SetEulerAngles({e.x, e.y + rotationSpeedH, 0.0f});
    const float roll = body.localEulerAngles().z;
    // Right turns bank negative: 0 goes to -5, which ClampAngle also recovers from a reading of
    // 355, and at -30 the default limit stops it. On the ground the plane turns without banking.
    if (ClampAngle(roll) > -maxMeshTilt && !isGrounded) body.SetLocalEulerAngles({0.0f, 0.0f, roll - tiltSpeedMesh});
  } else if (h < -kAxisSwitch) {
    const eng::Vector3 e = t.eulerAngles();
    t.SetEulerAngles({e.x, e.y - rotationSpeedH, 0.0f});
    const float roll = body.localEulerAngles().z;
    if (ClampAngle(roll) < maxMeshTilt && !isGrounded) body.SetLocalEulerAngles({0.0f, 0.0f, roll + tiltSpeedMesh});
  }

  const float v = eng::VirtualInput::GetAxis("Vertical");
  // Levels pitch and roll but keeps the heading. With the stick centred this also runs during a
  // fall, working against the nose-down steps of FallingStep.
  if (v == 0.0f || !takeVerticalInput) {
    const eng::Vector3 l = t.localEulerAngles();
    const float k = dt * tiltBackSpeed;
    t.SetLocalEulerAngles({eng::Mathf::LerpAngle(l.x, 0.0f, k), l.y, eng::Mathf::LerpAngle(l.z, 0.0f, k)});
  } else if (v > kAxisSwitch) {
    const eng::Vector3 e = t.eulerAngles();
    // Same direction and limit as FallingStep, so both can add to one pitch and either stops once
    // it is reached.
    if (ClampAngle(e.x) < maxVerticalAngle) t.SetEulerAngles({e.x + rotationSpeedV, e.y, 0.0f});
  } else if (v < -kAxisSwitch) {
    const eng::Vector3 e = t.eulerAngles();
    if (ClampAngle(e.x) > -maxVerticalAngle) t.SetEulerAngles({e.x - rotationSpeedV, e.y, 0.0f});
  }

  // Runs after the steering, so thrust follows the new heading. Acceleration mode ignores mass:
  // full throttle with moveSpeed 500 and dt 0.02 gives 10.
  if (forwardInput > 0.0f) rb->AddForce(t.forward() * (moveSpeed * forwardInput * dt), eng::ForceMode::Acceleration);
}

void PlaneController::ReducePlayerHealth(float damage) {
  planeHealth -= damage;
  OnFootHealthBar().SetValue(planeHealth);
  // deadOnce starts true and means the loss has not yet been triggered. Clearing it keeps later
  // hits from scheduling a second one, though they still lower the health and the bar.
  if (planeHealth <= 0.0f && deadOnce) {
    deadOnce = false;
    planeHealth = 0.0f;
    GameManager& hub = GameManager::instance.Checked();
    hub.gameOver = true;
    hub.activePlayer->GetComponent<PlaneController>()->SetEnabled(false);
    // The method is named by a string, so renaming it means changing this and its Reflect entry
    // too. gameOver is already set during the three-second wait.
    Invoke("CallGameLose", 3.0f);
  }
}

void PlaneController::CallGameLose() { GameManager::instance->LoseBecause(LossCause::ShotDown); }

void PlaneController::Reflect(eng::ClassBuilder<PlaneController>& b) {
  b.Field("planeBody", &PlaneController::planeBody)
      .Field("rotationSpeedH", &PlaneController::rotationSpeedH)
      .Field("rotationSpeedV", &PlaneController::rotationSpeedV)
      .Field("moveSpeed", &PlaneController::moveSpeed)
      .Field("tiltBackSpeed", &PlaneController::tiltBackSpeed)
      .Field("tiltSpeedMesh", &PlaneController::tiltSpeedMesh)
      .Field("tiltBackSpeedMesh", &PlaneController::tiltBackSpeedMesh)
      .Field("takeOffSpeed", &PlaneController::takeOffSpeed)
      .Field("steerSpeed", &PlaneController::steerSpeed)
      .Field("maxMeshTilt", &PlaneController::maxMeshTilt)
      .Field("maxVerticalAngle", &PlaneController::maxVerticalAngle)
      .Field("planeHealth", &PlaneController::planeHealth)
      .Field("rb", &PlaneController::rb)
      .Field("layerMask", &PlaneController::layerMask)
      .Field("forwardInput", &PlaneController::forwardInput)
      .Field("takeVerticalInput", &PlaneController::takeVerticalInput)
      .Field("takeHorizontalInput", &PlaneController::takeHorizontalInput)
      .Field("isGrounded", &PlaneController::isGrounded)
      .Field("deadOnce", &PlaneController::deadOnce)
      .Op("TakeOverHealth", &PlaneController::TakeOverHealth)
      .Op("ReducePlayerHealth", &PlaneController::ReducePlayerHealth)
      .Op("CallGameLose", &PlaneController::CallGameLose);
}

// After the mission hub (-100), which it reads every frame.
ENG_COMPONENT(PlaneController, -50);

}  // namespace game
