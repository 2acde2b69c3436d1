// Enemy bullet: a trigger body shot forward once, which can only hurt the
// on-foot player and vanishes on the first trigger contact of any kind (or
// after `Lifetime` seconds).
#pragma once

#include "platform/core/Engine.h"

namespace game {

class MoverBullet : public eng::Component {
 public:
  int Lifetime = 0;
  float Speed = 80;
  float damage = 10;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::ClassBuilder<MoverBullet>& b);
};

}  // namespace game
