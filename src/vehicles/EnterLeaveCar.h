// Boarding point of a car the player can get into and out of again. While a
// "Player" collider stands in the trigger volume the get-in button shows;
// getting out puts the on-foot character at the car's exit point (the car
// stage's first child).
#pragma once

#include "platform/core/Engine.h"

namespace game {

class EnterLeaveCar : public eng::Component {
 public:
  eng::Ref<eng::GameObject> GetInVehicle;
  eng::Ref<eng::GameObject> GetOutVehicle;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Update() override;

  bool isInside() const { return insideVehicle; }
  bool canShowGetIn() const { return driveOnce; }

  static void Reflect(eng::ClassBuilder<EnterLeaveCar>& b);

 private:
  bool insideVehicle = false;
  bool driveOnce = true;
};

}  // namespace game
