// Missile: a solid body shot forward once; on its first collision it damages
// enemies, the player or cars by tag (never containers), leaves an explosion
// at the contact point and is removed.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class MissileMover : public eng::Component {
 public:
  int Lifetime = 0;
  float Speed = 80;
  float damage = 100;
  eng::Ref<eng::GameObject> collisionEffect;

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  static void Reflect(eng::ClassBuilder<MissileMover>& b);
};

}  // namespace game
