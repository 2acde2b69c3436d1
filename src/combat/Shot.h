// What a fired projectile shows and how true it flies, beside the mover that
// carries its damage (MoverBullet, MissileMover): a random spread when it
// leaves, the muzzle flash where it starts, the impact where it ends, and the
// player's hit marker or the enemy's damage direction. On a template it sits
// before the mover so the spread turns the shot before the mover pushes it.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class Shot : public eng::Component {
 public:
  float spread = 0;        // degrees: the shot leaves within this cone of its aim
  bool muzzleFlash = true;
  bool fromPlayer = false;  // the player's own shot: hits show the marker

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // Where it was fired from (the shooter, for the damage direction).
  const eng::Vector3& origin() const { return origin_; }

  static void Reflect(eng::ClassBuilder<Shot>& b);

 private:
  void Struck(eng::GameObject& other, const eng::Vector3& point, const eng::Vector3& normal);

  eng::Vector3 origin_;
  bool struck_ = false;
};

}  // namespace game
