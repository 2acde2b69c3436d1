// Boarding point of any vehicle but a car the player may leave (tank, plane,
// helicopter): board only, never out. On the last level the point stays shut
// until the plane has been repaired.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class GetVehicle : public eng::Component {
 public:
  eng::Ref<eng::GameObject> GetInVehicle;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Update() override;

  bool isInside() const { return insideVehicle; }

  static void Reflect(eng::ClassBuilder<GetVehicle>& b);

 private:
  bool insideVehicle = false;
};

}  // namespace game
