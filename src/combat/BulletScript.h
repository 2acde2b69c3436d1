// Damage from a gun whose particles are its bullets: each collision report of
// the particle system (one per update and object hit, however many particles
// hit) deals `damage` once by the tag of the object, and moves one reusable
// hit effect to the impact.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"

namespace game {

class BulletScript : public eng::Component {
 public:
  float damage = 0;
  eng::Ref<eng::Transform> hitEffect;
  eng::Ref<eng::ParticleSystem> part;
  std::vector<eng::ParticleCollisionEvent> collisionEvents;

  void Start() override;
  void OnParticleCollision(eng::GameObject& other) override;

  static void Reflect(eng::ClassBuilder<BulletScript>& b);
};

}  // namespace game
