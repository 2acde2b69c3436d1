// Look amounts for an aiming camera: one horizontal and one vertical value per
// frame, the sum of the pointer drags delivered over a touch panel (any
// interface element forwarding its drags here), the raw mouse movement while
// the cursor is locked, and an accelerated look stick. Drags arrive during the
// input phase; Update runs early and publishes them.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;

class TouchLook : public Component, public IDragHandler {
 public:
  // Look units per canvas unit dragged (canvas units keep the feel the same
  // on any window size).
  float dragScale = 0.05f;
  // Look units per window pixel of raw mouse movement while the cursor is
  // locked (a desktop aiming with the mouse); 0.1 matches "Mouse X".
  float pointerScale = 0.1f;
  // Look units per second at full stick, and the extra factor reached once
  // the stick has been held for `accelerationTime` seconds.
  float stickSpeed = 30.0f;
  float stickAcceleration = 2.0f;
  float accelerationTime = 1.0f;
  std::string horizontalAxisName = "Look X";
  std::string verticalAxisName = "Look Y";

  // This frame's amounts (right and up positive).
  float horizontal() const { return look_.x; }
  float vertical() const { return look_.y; }

  void OnDrag(const PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;

  static void Reflect(ClassBuilder<TouchLook>& b);

 private:
  Vector2 pendingDrag_;
  Vector2 look_;
  float stickHeld_ = 0;
};

}  // namespace eng
