// A deadly surface: the sea (tag "sea") or a hard obstacle. A plane flown
// into any of them too fast is destroyed; the sea also drowns the on-foot
// player and wrecks a car. Each case ends the mission in a loss 2 s later.
#pragma once

#include "mission/GameManager.h"
#include "platform/core/Engine.h"

namespace game {

class DestroyPlayer : public eng::Component {
 public:
  // Template of the explosion put where a destroyed vehicle was.
  eng::Ref<eng::GameObject> blast;

  void OnCollisionEnter(const eng::Collision& collision) override;
  // Delayed call "callGameOver".
  void callGameOver();

  static void Reflect(eng::ClassBuilder<DestroyPlayer>& b);

 private:
  void DestroyStage();

  // What the lose dialog names: a wreck on a hard surface crashed, the sea drowned.
  LossCause cause_ = LossCause::Crashed;
};

}  // namespace game
