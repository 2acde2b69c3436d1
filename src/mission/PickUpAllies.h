// An ally to rescue: one target of its target group (its parent). The
// player's touch reports it to the hub, and the ally leaves the group a
// second later, before the hub's group check 3 seconds after the last report.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class PickUpAllies : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::ClassBuilder<PickUpAllies>& b);
};

}  // namespace game
