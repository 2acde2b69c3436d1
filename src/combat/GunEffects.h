// The look of the player's particle gun, beside the BulletScript that deals
// its damage: a muzzle flash for every bullet that leaves, the impact of the
// surface each report hits, and the hit marker. It sits after BulletScript on
// the gun so it sees the target after the damage.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"

namespace game {

class GunEffects : public eng::Component {
 public:
  void Start() override;
  void Update() override;
  void OnParticleCollision(eng::GameObject& other) override;

  static void Reflect(eng::ClassBuilder<GunEffects>& b);

 private:
  eng::Ref<eng::ParticleSystem> gun_;
  long seen_ = 0;
  std::vector<eng::ParticleCollisionEvent> events_;
};

}  // namespace game
