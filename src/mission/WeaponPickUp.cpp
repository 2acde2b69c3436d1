// Weapon pickup. The bazooka level watches the stored key every frame rather
// than being told of the purchase, so a purchase made in an earlier mission
// completes the objective as soon as it becomes active.
#include "mission/WeaponPickUp.h"

#include "mission/GameManager.h"
#include "mission/LevelIndices.h"
#include "platform/physics/Collider.h"
#include "ui/CoinStore.h"
#include "ui/UIManager1.h"

namespace game {

void WeaponPickUp::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  GameManager& gm = GameManager::instance.Checked();
  if (gm.currentLevel == levels::kWeaponPickup) CoinStore::Set(keys::ActivateWeaponControl, 1);
  if (gm.currentLevel == levels::kBazookaOffer && CoinStore::Get(keys::BazookaUpgraded) == 0) {
    gm.GetComponent<UIManager1>()->ShowBuyBazookaDialog();
    return;
  }
  WeaponStep();
  gameObject().SetActive(false);
}

void WeaponPickUp::Update() {
  if (CoinStore::Get(keys::BazookaUpgraded) == 1 && GameManager::instance->currentLevel == levels::kBazookaOffer && once) {
    once = false;
    WeaponStep();
  }
}

void WeaponPickUp::WeaponStep() {
  GameManager& gm = GameManager::instance.Checked();
  // The objective just completed leaves the chain. It is the one current
  // before the call: the hub steps over entries already cleared, so the index
  // after the call minus one may name a skipped entry instead.
  const int done = gm.objCount;
  gm.updateOnce = true;
  gm.UpdateObjective();
  if (done >= 0 && done < static_cast<int>(gm.levelObj.size())) gm.levelObj[static_cast<size_t>(done)].Reset();
}

void WeaponPickUp::Reflect(eng::ClassBuilder<WeaponPickUp>& b) { b.Field("once", &WeaponPickUp::once); }

ENG_COMPONENT(WeaponPickUp, 0);

}  // namespace game
