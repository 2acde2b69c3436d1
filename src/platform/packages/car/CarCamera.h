// Follow camera of the car package: trails its car from behind and above,
// smoothly, turning with the car's heading but never rolling with it. The
// game hands it the car through SetCar and ResetCar, so the package names no
// game class.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

class CarCamera : public Component {
 public:
  Ref<Transform> car;
  float distance = 6.5f;         // behind the car, along its flattened heading
  float height = 2.6f;           // above the car
  float lookHeight = 0.9f;       // aims at this point above the car's origin
  float positionDamping = 5.0f;  // rate of the position follow, per second
  float rotationDamping = 6.0f;  // rate of the turn toward the car, per second
  // A car further than this from the camera when it is (re)read is jumped
  // to rather than swept to across the map.
  float snapDistance = 60.0f;

  // The car to follow from the next ResetCar on.
  void SetCar(Transform* newCar) { pendingCar_ = Ref<Transform>(newCar); }
  // Re-reads the car handed over by SetCar.
  void ResetCar();
  // Whether a live camera of this package follows `t` (the car that takes input).
  static bool IsFollowed(const Transform& t);

  void OnEnable() override;
  void LateUpdate() override;
  static void Reflect(ClassBuilder<CarCamera>& b);

 private:
  Vector3 WantedPosition(const Transform& c) const;
  Ref<Transform> pendingCar_;
};

}  // namespace eng
