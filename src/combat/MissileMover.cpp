// Missile. Containers are left out of its damage table on purpose: they are
// objectives for the gun. Gun posts (tagged "Enemy" but no soldiers) are
// reached by missiles only. The explosion copy cleans itself up after 2 s.
#include "combat/MissileMover.h"

#include "combat/CarDamage.h"
#include "combat/EnemyController.h"
#include "combat/EnemyFireGrounded.h"
#include "combat/PlayerController.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void MissileMover::Start() {
  eng::Destroy(gameObject(), static_cast<float>(Lifetime));
  GetComponent<eng::Rigidbody>()->AddForce(transform().forward() * Speed, eng::ForceMode::Impulse);
}

void MissileMover::OnCollisionEnter(const eng::Collision& collision) {
  if (eng::GameObject* other = collision.gameObject) {
    if (other->CompareTag("Enemy")) {
      if (auto enemy = other->GetComponent<EnemyController>()) enemy->ReduceEnemyHealth(damage);
      else if (auto post = other->GetComponent<EnemyFireGrounded>()) post->ReduceEnemyHealth(damage);
    } else if (other->CompareTag("Player")) {
      if (auto player = other->GetComponent<PlayerController>()) player->ReducePlayerHealth(damage);
    } else if (other->CompareTag("car")) {
      if (auto car = other->GetComponent<CarDamage>()) car->ReduceCarHealth(damage);
    }
  }
  if (collisionEffect) {
    const eng::Vector3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    eng::Ref<eng::GameObject> fx = eng::Instantiate(*collisionEffect, at, transform().rotation());
    eng::Destroy(fx, 2.0f);
  }
  eng::Destroy(gameObject());
}

void MissileMover::Reflect(eng::ClassBuilder<MissileMover>& b) {
  b.Field("Lifetime", &MissileMover::Lifetime)
      .Field("Speed", &MissileMover::Speed)
      .Field("damage", &MissileMover::damage)
      .Field("collisionEffect", &MissileMover::collisionEffect);
}

ENG_COMPONENT(MissileMover, 0);

}  // namespace game
