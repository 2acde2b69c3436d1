// Follow camera of the car package. The game hands it the car to follow
// through SetCar and ResetCar, so the package names no game class.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

// Takes its car only for now; the follow itself comes with its own component work.
class CarCamera : public Component {
 public:
  Ref<Transform> car;

  // The car to follow from the next ResetCar on.
  void SetCar(Transform* newCar) { pendingCar_ = Ref<Transform>(newCar); }
  // Re-reads the car handed over by SetCar.
  void ResetCar() { car = pendingCar_; }

  static void Reflect(ClassBuilder<CarCamera>& b);

 private:
  Ref<Transform> pendingCar_;
};

}  // namespace eng
// API-READY
