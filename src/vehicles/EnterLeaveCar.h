// Boarding point of a vehicle the player can get into and out of again (a
// car, a tank, a helicopter). The get-in button shows while the on-foot
// player stands in the trigger volume, and a press boards only then; getting
// out puts the character at the vehicle's exit point and brings the volume
// along, so the vehicle can be boarded again where it was left.
#pragma once

#include "platform/core/Engine.h"
#include "vehicles/BoardingVolume.h"

namespace game {

class EnterLeaveCar : public eng::Component {
 public:
  eng::Ref<eng::GameObject> GetInVehicle;
  eng::Ref<eng::GameObject> GetOutVehicle;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void OnDisable() override;
  void Update() override;

  bool isInside() const { return insideVehicle; }
  bool canShowGetIn() const { return !insideVehicle; }

  static void Reflect(eng::ClassBuilder<EnterLeaveCar>& b);

 private:
  void Board();
  void Leave();

  bool insideVehicle = false;
  bool driveOnce = true;
  BoardingVolume volume_;
};

}  // namespace game
