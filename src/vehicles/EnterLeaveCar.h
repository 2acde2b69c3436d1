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
  // The on-foot player stands in this point's volume (a press would board).
  bool playerInVolume() const { return volume_.HoldsStage(); }
  bool canShowGetIn() const { return !insideVehicle; }

  static void Reflect(eng::ClassBuilder<EnterLeaveCar>& b);

 private:
  void Board();
  void Leave();

  bool insideVehicle = false;
  bool driveOnce = true;
  BoardingVolume volume_;
  // The vehicle boarded through this point: the volume follows it to where
  // it is left, and its own collider touching the volume is no visitor.
  eng::Ref<eng::GameObject> vehicle_;
};

}  // namespace game
