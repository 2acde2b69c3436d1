// A ring to fly or drive through. It counts once: the first "Player" contact
// hides it, clears its own entry of the hub's chain and completes the current
// objective; the ring is removed a second later.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class RingsCollect : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  // Delayed call "DestroyGameObject".
  void DestroyGameObject();

  bool taken() const { return !once; }

  static void Reflect(eng::ClassBuilder<RingsCollect>& b);

 private:
  void Take();
  bool once = true;
};

}  // namespace game
