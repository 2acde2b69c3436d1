// Look amounts from pointer deltas and the look stick. Runs early in the
// frame's per-frame calls so camera components reading it in their own
// per-frame or after-all calls see this frame's amounts.
#include "platform/input/LookInput.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"

namespace eng {

// Update rebuilds the look amount each frame from the mouse and finger movement that counts plus
// the stick's share, and the getters return that sum until the next Update. Whether a drag counts
// is settled where it begins, by the installed hit test, and remembered until it ends. The hit
// test and finger map are shared by all instances; the stick timer and mouse flag belong to each.
ENG_COMPONENT(LookInput, -900);

namespace {
std::function<bool(Vector2)>& HitTest() {
  static std::function<bool(Vector2)> test;
  return test;
}
bool OverInterface(Vector2 p) { return HitTest() && HitTest()(p); }

// Fingers that began over an interface element, by finger id.
std::map<int, bool>& FingerOnInterface() {
  static std::map<int, bool> m;
  return m;
}
}  // namespace

void LookInput::Reflect(ClassBuilder<LookInput>& b) {
  b.Field("pointerScale", &LookInput::pointerScale)
      .Field("stickSpeed", &LookInput::stickSpeed)
      .Field("stickAcceleration", &LookInput::stickAcceleration)
      .Field("accelerationTime", &LookInput::accelerationTime)
      .Field("horizontalAxisName", &LookInput::horizontalAxisName)
      .Field("verticalAxisName", &LookInput::verticalAxisName);
}

void LookInput::SetInterfaceHitTest(std::function<bool(Vector2)> test) { HitTest() = std::move(test); }

void LookInput::Update() {
  Vector2 pointer;
  if (Application::cursorLocked()) {
    pointer = Input::mouseDelta();
    mouseDragging_ = false;
  } else {
    Vector3 m = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) mouseDragging_ = !OverInterface({m.x, m.y});
    // The release frame keeps the flag, so the drag's last movement still counts.
    if (!Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) mouseDragging_ = false;
    // With fingers down the loop below supplies the movement, so adding the mouse delta could
    // count it twice.
    if (mouseDragging_ && Input::touchCount() == 0) pointer = Input::mouseDelta();
  }
  auto& fingers = FingerOnInterface();
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    if (t.phase == Touch::Phase::Began) fingers[t.fingerId] = OverInterface(t.position);
    // A finger with no entry reads as false here, so its movement counts.
    if (!fingers[t.fingerId]) pointer = pointer + t.deltaPosition;
    if (t.phase == Touch::Phase::Ended) fingers.erase(t.fingerId);
  }

  Vector2 stick{VirtualInput::GetAxis(horizontalAxisName), VirtualInput::GetAxis(verticalAxisName)};
  float dt = Engine::Get().unscaledDeltaTime();
  bool stickActive = stick.x != 0 || stick.y != 0;
  stickHeld_ = stickActive ? stickHeld_ + dt : 0.0f;
  float ramp = accelerationTime > 0 ? std::min(stickHeld_ / accelerationTime, 1.0f) : 1.0f;
  // With the defaults, a stick held 0.5 s has ramp 0.5 and turns at 60 * (1 + 2 * 0.5) = 120 units
  // per second, reaching 180 after 1 s.
  float gain = stickSpeed * dt * (1.0f + stickAcceleration * ramp);
  look_ = {pointer.x * pointerScale + stick.x * gain, pointer.y * pointerScale + stick.y * gain};
}

void LookInput::OnDisable() {
  look_ = {};
  stickHeld_ = 0;
  mouseDragging_ = false;
}

}  // namespace eng
