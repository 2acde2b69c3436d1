// Helicopter flight. Lift is a plain force scaled by the engine force, the
// forward push an acceleration, and attitude is steered through the body's
// angular velocity, so the physics world does the integrating. A frozen game
// runs no physics step, and a zero-length step is refused, so nothing drifts.
#include "vehicles/HeliController.h"

#include <algorithm>
#include <cmath>

#include "mission/GameManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
using eng::Vector3;

// A flat amount of engine force per second, not a share of MaxEngineForce like the four constants
// that follow.
constexpr float kDrainPerSecond = 0.6f;
constexpr float kTakeOffShare = 0.3f;
constexpr float kHoverShare = 0.9f;
constexpr float kClimbShare = 0.8f;
constexpr float kDescendShare = 0.05f;
// Descent push and climb lift are scaled by the current engine force, so both grow as the engine
// spools up.
constexpr float kDescendPush = 0.2f;
constexpr float kClimbLift = 0.8f;
constexpr float kSinkCatch = 5000.0f;  // upward force per unit of height lost while climbing
constexpr float kHoverAccel = 9.75f;
constexpr float kYawDeadZone = 0.5f;
constexpr float kTiltInput = 0.3f;
// Visible pitch stops this many degrees short of MaxAngle: with MaxAngle 30 the nose tilts to
// about 20.
constexpr float kPitchMargin = 10.0f;
constexpr float kLevelGain = 0.1f;
constexpr float kDriftDamping = 0.2f;
constexpr float kHeightCatch = 0.01f;

// One side of a pointer axis: 0 < m < 2 feeds `pos`, -2 < m < 0 feeds `neg`;
// only an exact 0 clears them, so a fast flick keeps the last reading.
void ReadPointerAxis(float m, float& pos, float& neg) {
  if (m > 0.0f && m < 2.0f) pos = m;
  else if (m > -2.0f && m < 0.0f) neg = std::fabs(m);
  if (m == 0.0f) pos = neg = 0.0f;
}
}  // namespace

// Turns an engine angle of 0 to 360 into a signed one near level: 350 becomes -10, 30 stays 30.
// Values up to 270 are not shifted, and the sign of a negative input is lost.
float HeliController::ClampAngle(float angle) {
  float a = std::fabs(angle);
  return a > 270.0f ? a - 360.0f : a;
}

// The pivot child is optional, and FixedUpdate skips it when the handle is empty. _minAngle is
// derived only here, so changing MaxAngle later leaves the upper tilt limit where it was. The
// starting engine force is brought under MaxEngineForce by the clamp in the first physics step.
void HeliController::Awake() {
  eng::Transform* pivot = transform().Find("HeliPivot");
  _heliPivot = pivot ? eng::Ref<eng::GameObject>(pivot->gameObject()) : eng::Ref<eng::GameObject>();
  _minAngle = 360.0f - MaxAngle;
  CurEngineForce = 1300.0f;
  _rigidbody = GetComponent<eng::Rigidbody>();
}

bool HeliController::controlled() const { return EnableControls && GameManager::IsActiveStage(gameObject()); }

// Share of full engine force; a MaxEngineForce of zero or less gives 0 instead of a division by
// zero.
float HeliController::GetEngineForceValue() const {
  return MaxEngineForce > 0.0f ? CurEngineForce / MaxEngineForce : 0.0f;
}

// Blends only the yaw rate and keeps the other two. The target has the opposite sign to the
// argument: at half engine force, a force of 2 steers toward -1.
void HeliController::RotateAround(float force) {
  if (CurEngineForce <= 0.0f) return;
  eng::Rigidbody& body = _rigidbody.Checked();
  const Vector3 w = body.angularVelocity();
  body.SetAngularVelocity(Vector3::Lerp(w, {w.x, -GetEngineForceValue() * force, w.z}, eng::Time::deltaTime()));
}

// Acts only above three quarters of full force, so repeated calls cannot stall the engine. A value
// of 1 takes off a full MaxEngineForce per second.
void HeliController::EngineSlowDown(float value) {
  if (CurEngineForce > 0.75f * MaxEngineForce) CurEngineForce -= eng::Time::deltaTime() * MaxEngineForce * value;
}

void HeliController::Update() {
  if (!controlled()) return;
  // Slots 0 and 1 hold the two sideways directions, 2 and 3 the two of the other axis. The pointer
  // branch stores magnitudes, while the key branch lets slot 2 carry a signed axis and does not
  // write slot 3.
  if (MouseControl) {
    ReadPointerAxis(eng::Input::GetAxis("Mouse X"), _input[0], _input[1]);
    ReadPointerAxis(eng::Input::GetAxis("Mouse Y"), _input[2], _input[3]);
  } else {
    using eng::Input;
    using eng::KeyCode;
    _input[0] = Input::GetKey(KeyCode::Keypad6) || Input::GetKey(KeyCode::L) ? 1.0f : 0.0f;
    _input[1] = Input::GetKey(KeyCode::Keypad4) || Input::GetKey(KeyCode::J) ? 1.0f : 0.0f;
    _input[2] = eng::VirtualInput::GetAxis("Vertical");
  }
  _anyInput = std::any_of(_input.begin(), _input.end(), [](float v) { return v > 0.0f; });
}

void HeliController::FixedUpdate() {
  const float dt = eng::Time::deltaTime();
  // Written as a negation so that a NaN step is refused too.
  if (!(dt > 0.0f)) return;
  eng::Transform& t = transform();
  eng::Rigidbody& body = _rigidbody.Checked();

  touchDown = eng::Physics::Raycast(t.position(), Vector3::down(), hit, rayDistanceDown);
  // On the ground the visible body is set flat at once, keeping only its heading.
  if (touchDown) {
    eng::Transform& shown = copterBody.Checked();
    shown.SetLocalEulerAngles({0.0f, shown.localEulerAngles().y, 0.0f});
  }

  const bool controls = controlled();
  _forceToTakeOff = kTakeOffShare * MaxEngineForce;
  // Decided before the throttle changes, so Lift and the flight block below both work with the
  // force the previous step left. With a MaxEngineForce of 1000, flight needs more than 300.
  _takeOff = CurEngineForce > _forceToTakeOff;
  CurEngineForce -= kDrainPerSecond * dt;
  // Without controls the engine runs down at the take-off force per second: from 900 of 1000 it
  // drops below the 300 threshold after about two seconds.
  if (!controls) {
    CurEngineForce -= dt * _forceToTakeOff;
  } else {
    Lift(dt);
  }
  // Has to follow both the drain and Lift, which add and subtract without limits. The inner max
  // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
  CurEngineForce = std::clamp(CurEngineForce, 0.0f, std::max(0.0f, MaxEngineForce));
  if (_heliPivot) _heliPivot->transform().SetPosition(t.position());

  if (_takeOff) {
    if (controls && !touchDown) Yaw(dt);
    if (!touchDown) Forward(dt);
    // The cap covers the whole velocity, climb and fall included, and keeps its direction.
    const Vector3 v = body.velocity();
    if (v.magnitude() > MaxSpeed) body.SetVelocity(v.normalized() * MaxSpeed);
    Stabilise(dt);
    AutoLevel(dt);
  }

  // A soft ceiling: each step removes one percent of the excess, so 10 units above becomes 9.9.
  Vector3 p = t.position();
  if (p.y > MaxHeight) {
    p.y = eng::Mathf::Lerp(p.y, MaxHeight, kHeightCatch);
    t.SetPosition(p);
  }
  // Stored last, so in the next step Lift can compare it with the current height and see how far
  // the body sank in between.
  _lastPos = t.position();
}

void HeliController::Lift(float dt) {
  const float a = eng::VirtualInput::GetAxis("Up/Down");
  eng::Rigidbody& body = _rigidbody.Checked();
  // With the lever centred in flight, the engine force is driven toward 90 percent of full from
  // either side and then swings around it by about one step's change.
  if (a == 0.0f && _takeOff) {
    const float hover = kHoverShare * MaxEngineForce;
    CurEngineForce += CurEngineForce > hover ? -dt * hover : dt * hover;
  }
  // Throttle rises on the ground too, but lift is added only once _takeOff is set. Height lost
  // since the last step adds a catching force: 0.02 units of sinking gives 100.
  if (a == 1.0f) {
    CurEngineForce += dt * kClimbShare * MaxEngineForce;
    if (_takeOff) {
      const float y = transform().position().y;
      const float extra = _lastPos.y > y ? (_lastPos.y - y) * kSinkCatch : 0.0f;
      body.AddForce(Vector3::up() * (extra + kClimbLift * CurEngineForce));
    }
  } else if (a == -1.0f) {
    CurEngineForce -= dt * kDescendShare * MaxEngineForce;
    // In flight with the lever between its end stops, the upward force depends on mass alone, not
    // on engine force.
    if (_takeOff) body.AddForce(Vector3::down() * (kDescendPush * CurEngineForce));
  } else if (_takeOff) {
    body.AddForce(Vector3::up() * (body.mass * kHoverAccel));
  }
}

// The turn goes to the physics body, while the bank is applied to copterBody and stops at
// MaxAngle. Inside the dead zone the yaw rate fades out and the bank eases back to level.
void HeliController::Yaw(float dt) {
  const float h = eng::VirtualInput::GetAxis("Horizontal");
  eng::Rigidbody& body = _rigidbody.Checked();
  eng::Transform& shown = copterBody.Checked();
  const Vector3 w = body.angularVelocity();
  if (h > kYawDeadZone) {
    body.SetAngularVelocity(Vector3::Lerp(w, {w.x, RotationSpeed, w.z}, dt));
    if (ClampAngle(shown.eulerAngles().z) > -MaxAngle) shown.Rotate({0.0f, 0.0f, -bodyTiltSpeed * dt}, eng::Space::Self);
  } else if (h < -kYawDeadZone) {
    body.SetAngularVelocity(Vector3::Lerp(w, {w.x, -RotationSpeed, w.z}, dt));
    if (ClampAngle(shown.eulerAngles().z) < MaxAngle) shown.Rotate({0.0f, 0.0f, bodyTiltSpeed * dt}, eng::Space::Self);
  } else if (h > -kYawDeadZone && h < kYawDeadZone) {
    body.SetAngularVelocity(Vector3::Lerp(w, {w.x, 0.0f, w.z}, dt * StabilizationForce));
    const Vector3 l = shown.localEulerAngles();
    shown.SetLocalEulerAngles({l.x, 0.0f, eng::Mathf::LerpAngle(l.z, 0.0f, dt * bodyTiltBackSpeed)});
  }
}

// The push acts along the helicopter's own forward axis, while the nose tilt is applied to
// copterBody. Input within 0.3 of centre still pushes but lets the nose ease back to level.
void HeliController::Forward(float dt) {
  eng::Rigidbody& body = _rigidbody.Checked();
  eng::Transform& shown = copterBody.Checked();
  const float f = _input[2];
  body.AddForce(transform().forward() * (moveSpeed * f * dt), eng::ForceMode::Acceleration);
  const float pitch = ClampAngle(shown.eulerAngles().x);
  if (f > kTiltInput && pitch < MaxAngle - kPitchMargin) {
    shown.Rotate({bodyTiltSpeed * dt, 0.0f, 0.0f}, eng::Space::Self);
  }
  if (f < -kTiltInput && pitch > -(MaxAngle - kPitchMargin)) {
    shown.Rotate({-bodyTiltSpeed * dt, 0.0f, 0.0f}, eng::Space::Self);
  }
  if (f >= -kTiltInput && f <= kTiltInput) {
    const Vector3 l = shown.localEulerAngles();
    shown.SetLocalEulerAngles({eng::Mathf::LerpAngle(l.x, 0.0f, dt * bodyTiltBackSpeed), 0.0f, l.z});
  }
}

// Works only outside the permitted tilt. With MaxAngle 30, angles from 0 to 30 and from 330 to 360
// are left alone, and the two bands between them are turned in opposite directions about the same
// axis.
void HeliController::Stabilise(float dt) {
  eng::Rigidbody& body = _rigidbody.Checked();
  const eng::Transform& t = transform();
  const Vector3 e = t.localEulerAngles();
  auto k = [this](float phi) { return TiltSpeed * phi * StabilizationForce * 0.01f; };
  if (e.x > MaxAngle && e.x < 180.0f) {
    body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), -t.right() * k(e.x), dt));
  } else if (e.x > 180.0f && e.x < _minAngle) {
    body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), t.right() * k(e.x), dt));
  }
  if (e.z > MaxAngle && e.z < 180.0f) {
    body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), -t.forward() * k(e.z), dt));
  } else if (e.z > 180.0f && e.z < _minAngle) {
    body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), t.forward() * k(e.z), dt));
  }
}

void HeliController::AutoLevel(float dt) {
  eng::Rigidbody& body = _rigidbody.Checked();
  const eng::Transform& t = transform();
  const Vector3 e = t.localEulerAngles();
  // Steers toward a rate proportional to the tilt, by the shorter way: 350 degrees aims at +1
  // about the axis, 10 degrees at -1, and exactly 0 or 180 does nothing.
  auto level = [&](float angle, const Vector3& axis) {
    if (angle > 180.0f && angle < 360.0f)
      body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), axis * ((360.0f - angle) * kLevelGain), dt));
    if (angle > 0.0f && angle < 180.0f)
      body.SetAngularVelocity(Vector3::Lerp(body.angularVelocity(), -axis * (angle * kLevelGain), dt));
  };
  // Roll is levelled only without sideways input and pitch only without forward or back input, so
  // levelling does not work against the player.
  if (_input[0] == 0.0f && _input[1] == 0.0f) level(e.z, t.forward());
  if (_input[2] == 0.0f && _input[3] == 0.0f) level(e.x, t.right());
  if (!_anyInput) body.SetVelocity(Vector3::Lerp(body.velocity(), Vector3::zero(), dt * kDriftDamping));
}

void HeliController::Reflect(eng::ClassBuilder<HeliController>& b) {
  b.Field("EnableControls", &HeliController::EnableControls)
      .Field("MouseControl", &HeliController::MouseControl)
      .Field("MaxHeight", &HeliController::MaxHeight)
      .Field("MaxSpeed", &HeliController::MaxSpeed)
      .Field("moveSpeed", &HeliController::moveSpeed)
      .Field("MaxAngle", &HeliController::MaxAngle)
      .Field("_minAngle", &HeliController::_minAngle)
      .Field("MaxEngineForce", &HeliController::MaxEngineForce)
      .Field("RotationSpeed", &HeliController::RotationSpeed)
      .Field("TiltSpeed", &HeliController::TiltSpeed)
      .Field("bodyTiltSpeed", &HeliController::bodyTiltSpeed)
      .Field("bodyTiltBackSpeed", &HeliController::bodyTiltBackSpeed)
      .Field("rayDistanceDown", &HeliController::rayDistanceDown)
      .Field("StabilizationForce", &HeliController::StabilizationForce)
      .Field("copterBody", &HeliController::copterBody)
      .Field("_lastPos", &HeliController::_lastPos)
      .Field("_rigidbody", &HeliController::_rigidbody)
      .Field("touchDown", &HeliController::touchDown)
      .Field("_forceToTakeOff", &HeliController::_forceToTakeOff)
      .Field("_takeOff", &HeliController::_takeOff)
      .Field("_heliPivot", &HeliController::_heliPivot)
      .Op("RotateAround", &HeliController::RotateAround)
      .Op("EngineSlowDown", &HeliController::EngineSlowDown);
}

ENG_COMPONENT(HeliController, 0);

}  // namespace game
