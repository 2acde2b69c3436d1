// A weapon to pick up, completing the current objective. On level index 2 it
// also unlocks the on-foot weapon controls; on level index 4 it first needs
// the bazooka bought, and completes by itself the frame the purchase is stored.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class WeaponPickUp : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  void Update() override;

  bool done() const { return !once; }

  static void Reflect(eng::ClassBuilder<WeaponPickUp>& b);

 private:
  void WeaponStep();
  bool once = true;
};

}  // namespace game
