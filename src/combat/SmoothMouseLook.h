// Aim-mode camera look: accumulates the look component's amounts into yaw and
// pitch around the heading captured when enabled, within limits, and eases the
// camera toward them. Look input is ignored for the first second after each
// enabling so the touch that switched aim mode on does not swing the view.
#pragma once

#include "platform/core/Engine.h"
#include "platform/packages/look/TouchLook.h"

namespace game {

class SmoothMouseLook : public eng::Component {
 public:
  eng::Ref<eng::TouchLook> InputComponent;
  float sensitivity = 4;
  float sensitivityAmt = 4;
  float minimumX = -360, maximumX = 360;
  float minimumY = -85, maximumY = 85;
  float rotationX = 0, rotationY = 0;
  eng::Quaternion xQuaternion, yQuaternion;
  float smoothSpeed = 0.35f;
  float playerMovedTime = 0;
  eng::Quaternion originalRotation;
  eng::Ref<eng::Transform> myTransform;
  float recoilX = 0, recoilY = 0;
  bool dzAiming = false;
  bool invertVerticalLook = false;
  bool thirdPerson = false;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void EnableTouch();

  // Remainder of angle / 360 (sign of angle), then clamped to min..max.
  static float ClampAngle(float angle, float min, float max);

  static void Reflect(eng::ClassBuilder<SmoothMouseLook>& b);
};

}  // namespace game
