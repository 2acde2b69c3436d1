// A spot to reach (a briefcase, a door): the player's touch completes the
// current objective. It keeps no state; its objective object going inactive
// is what takes it out of play.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class BriefcasePickup : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::ClassBuilder<BriefcasePickup>& b);
};

}  // namespace game
