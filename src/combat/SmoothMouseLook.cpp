// Aim look. The ease toward the goal is scaled by 60 / time scale so it feels
// the same at any frame rate; a paused game (time scale 0) is caught first,
// before that division, and only frees the cursor.
#include "combat/SmoothMouseLook.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/packages/touch/TouchCursor.h"
#include "platform/physics/Rigidbody.h"

namespace game {

using eng::Quaternion;
using eng::Vector3;

// fmod wraps before the clamp: 370 becomes 10 and -370 becomes -10. With limits of -360..360 the
// clamp therefore never binds, and yaw can turn through full circles without a visible jump.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  return eng::Mathf::Clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::OnEnable() {
  InputComponent = GetComponent<eng::TouchLook>();
  if (auto body = GetComponent<eng::Rigidbody>()) body->constraints |= eng::Rigidbody::FreezeRotation;
  myTransform = transform();
  // Only the heading is kept. Pitch and roll are dropped, so rotationY counts from the horizon.
  originalRotation = Quaternion::AngleAxis(transform().eulerAngles().y, Vector3::up());
  sensitivityAmt = sensitivity;
  eng::TouchCursor::SetCursorVisible(false);
  dzAiming = true;
  // The string must match the name registered with Op in Reflect; rename both together.
  Invoke("EnableTouch", 1.0f);
}

// The next OnEnable captures a heading that already contains this yaw. Enabled at 90 and turned by
// 30, the camera is captured at 120 next time; a leftover rotationX of 30 would swing it on to
// 150.
void SmoothMouseLook::OnDisable() {
  rotationX = 0;
  rotationY = 0;
  recoilX = 0;
  recoilY = 0;
}

void SmoothMouseLook::EnableTouch() { dzAiming = false; }

void SmoothMouseLook::Update() {
  const float timeScale = eng::Time::timeScale();
  const float smoothDt = eng::Time::smoothDeltaTime();
  if (timeScale <= 0 || !(smoothDt > 0)) {
    eng::TouchCursor::SetLockCursor(false);
    eng::TouchCursor::SetCursorVisible(true);
    return;
  }
  eng::TouchCursor::SetLockCursor(true);
  eng::TouchCursor::SetCursorVisible(false);

  // Without a look component the input counts as zero, while recoil and easing still run.
  const float lookX = InputComponent ? InputComponent->horizontal() : 0.0f;
  const float lookY = InputComponent ? InputComponent->vertical() : 0.0f;
  const float stepX = lookX * sensitivityAmt * timeScale;
  const float stepY = lookY * sensitivityAmt * timeScale;
  if (!dzAiming) {
    rotationX += stepX;
    rotationY += invertVerticalLook ? -stepY : stepY;
  }

  // Recoil too large for the room under the limit moves into the lasting angle, which leaves their
  // sum unchanged. With a maximum of 85 and a step of 2, recoil above 83 is moved.
  if (recoilY > maximumY - stepY) {
    rotationY += recoilY;
    recoilY = 0;
  }
  if (recoilX > maximumX - stepX) {
    rotationX += recoilX;
    recoilX = 0;
  }

  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  // The limits shift by the recoil so that the sum stays in range: with recoilY 5 and limits of
  // -85..85, rotationY may run from -90 to 80.
  rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);

  xQuaternion = Quaternion::AngleAxis(rotationX + recoilX, Vector3::up());
  // Turning about the left axis makes a positive rotationY look up.
  yQuaternion = Quaternion::AngleAxis(rotationY + recoilY, Vector3::left());
  // The angles and both quaternions are up to date here, but the transform is left alone.
  if (thirdPerson) return;

  eng::Transform& t = myTransform ? *myTransform : transform();
  // Pitch comes last so that it tilts about the already turned sideways axis; another order would
  // lean the view.
  const Quaternion goal = originalRotation * xQuaternion * yQuaternion;
  if (eng::Time::time() <= playerMovedTime + 0.1f) {
    t.SetRotation(goal);
  } else {
    // At time scale 1 and a smoothSpeed of 0.35, a 1/60 s frame gives 0.35 and a 1/30 s frame 0.7.
    // The clamp stops longer frames from overshooting the goal.
    const float factor = eng::Mathf::Clamp01(smoothSpeed * smoothDt * 60.0f / timeScale);
    t.SetRotation(Quaternion::Slerp(t.rotation(), goal, factor));
  }
  // Slerp between two tilted headings can bring in some roll, so it is removed each frame.
  const Vector3 e = t.eulerAngles();
  t.SetEulerAngles({e.x, e.y, 0});
}

void SmoothMouseLook::Reflect(eng::ClassBuilder<SmoothMouseLook>& b) {
  b.Field("InputComponent", &SmoothMouseLook::InputComponent)
      .Field("sensitivity", &SmoothMouseLook::sensitivity)
      .Field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt)
      .Field("minimumX", &SmoothMouseLook::minimumX)
      .Field("maximumX", &SmoothMouseLook::maximumX)
      .Field("minimumY", &SmoothMouseLook::minimumY)
      .Field("maximumY", &SmoothMouseLook::maximumY)
      .Field("rotationX", &SmoothMouseLook::rotationX)
      .Field("rotationY", &SmoothMouseLook::rotationY)
      .Field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
      .Field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
      .Field("recoilX", &SmoothMouseLook::recoilX)
      .Field("recoilY", &SmoothMouseLook::recoilY)
      .Field("dzAiming", &SmoothMouseLook::dzAiming)
      .Field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook)
      .Field("thirdPerson", &SmoothMouseLook::thirdPerson)
      .Op("EnableTouch", &SmoothMouseLook::EnableTouch);
}

ENG_COMPONENT(SmoothMouseLook, 0);

}  // namespace game
