// The look component of the input layer: one horizontal and one vertical look
// amount per frame for an aiming camera, summing raw pointer movement (locked
// mouse, or a drag / touch begun off the interface) and an accelerated look
// stick ("Look X" / "Look Y"), so camera code knows nothing about devices.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace eng {

class LookInput : public Component {
 public:
  // Look units per pointer pixel; 0.1 matches "Mouse X" / "Mouse Y".
  float pointerScale = 0.1f;
  // Look units per second at full stick, and the extra factor reached after
  // the stick has been held over `accelerationTime` seconds.
  float stickSpeed = 60.0f;
  float stickAcceleration = 2.0f;
  float accelerationTime = 1.0f;
  std::string horizontalAxisName = "Look X";
  std::string verticalAxisName = "Look Y";

  static void Reflect(ClassBuilder<LookInput>& b);

  // This frame's amounts (right and up positive).
  float horizontal() const { return look_.x; }
  float vertical() const { return look_.y; }
  Vector2 look() const { return look_; }

  void Update() override;
  void OnDisable() override;

  // Tells whether a point (window pixels, bottom-left) is over an interface
  // element, so drags on on-screen controls do not also turn the camera. The
  // interface layer installs it; without one every drag counts.
  static void SetInterfaceHitTest(std::function<bool(Vector2)> test);

 private:
  Vector2 look_;
  float stickHeld_ = 0;
  bool mouseDragging_ = false;
};

}  // namespace eng

// API-READY
