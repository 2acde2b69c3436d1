// Gun damage by tag of the object hit; damage is applied once per report so
// a burst of particles on one target in one update costs it `damage` once.
// The hit effect shows at every impact, whatever was hit.
#include "combat/BulletScript.h"

#include "combat/CarDamage.h"
#include "combat/EnemyController.h"

namespace game {

void BulletScript::Start() {
  part = GetComponent<eng::ParticleSystem>();
  collisionEvents.clear();
}

void BulletScript::OnParticleCollision(eng::GameObject& other) {
  if (!part) part = GetComponent<eng::ParticleSystem>();
  collisionEvents.clear();
  part->GetCollisionEvents(other, collisionEvents);
  if (other.CompareTag("Enemy")) {
    if (auto enemy = other.GetComponent<EnemyController>()) enemy->ReduceEnemyHealth(damage);
  } else if (other.CompareTag("car") || other.CompareTag("container")) {
    if (auto car = other.GetComponent<CarDamage>()) car->ReduceCarHealth(damage);
  }
  if (hitEffect && !collisionEvents.empty()) {
    hitEffect->SetPosition(collisionEvents.front().intersection);
    if (auto fx = hitEffect->GetComponent<eng::ParticleSystem>()) {
      fx->Stop();
      fx->Play();
    }
  }
}

void BulletScript::Reflect(eng::ClassBuilder<BulletScript>& b) {
  b.Field("damage", &BulletScript::damage)
      .Field("hitEffect", &BulletScript::hitEffect)
      .Field("part", &BulletScript::part);
}

ENG_COMPONENT(BulletScript, 0);

}  // namespace game
