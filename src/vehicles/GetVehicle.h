// Boarding point of a vehicle the player does not get out of again (the
// plane): board only, never out, and only while the on-foot player stands in
// the trigger volume with the get-in button shown. On the last level the
// point stays shut until the plane has been repaired.
#pragma once

#include "platform/core/Engine.h"
#include "vehicles/BoardingVolume.h"

namespace game {

class GetVehicle : public eng::Component {
 public:
  eng::Ref<eng::GameObject> GetInVehicle;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void OnDisable() override;
  void Update() override;

  bool isInside() const { return insideVehicle; }
  // The on-foot player stands in this point's volume (a press would board).
  bool playerInVolume() const { return volume_.HoldsStage(); }

  static void Reflect(eng::ClassBuilder<GetVehicle>& b);

 private:
  bool insideVehicle = false;
  BoardingVolume volume_;
};

}  // namespace game
