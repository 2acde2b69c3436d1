// Enemy bullet. It hurts only while the on-foot character is the active stage
// and alive; a vehicle stage makes the same "Player" tag harmless.
#include "combat/MoverBullet.h"

#include "combat/PlayerController.h"
#include "mission/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void MoverBullet::Start() {
  eng::Destroy(gameObject(), static_cast<float>(Lifetime));
  GetComponent<eng::Rigidbody>()->AddForce(transform().forward() * Speed, eng::ForceMode::Impulse);
}

void MoverBullet::OnTriggerEnter(eng::Collider& other) {
  eng::GameObject& hitObject = other.gameObject();
  if (hitObject.CompareTag("Player") && GameManager::instance) {
    eng::GameObject* active = GameManager::instance->activePlayer.get();
    auto activeController = active ? active->GetComponent<PlayerController>() : eng::Ref<PlayerController>();
    if (activeController && activeController->playerHealth > 0) {
      if (auto victim = hitObject.GetComponent<PlayerController>()) victim->ReducePlayerHealth(damage);
    }
  }
  eng::Destroy(gameObject());
}

void MoverBullet::Reflect(eng::ClassBuilder<MoverBullet>& b) {
  b.Field("Lifetime", &MoverBullet::Lifetime).Field("Speed", &MoverBullet::Speed).Field("damage", &MoverBullet::damage);
}

ENG_COMPONENT(MoverBullet, 0);

}  // namespace game
