// Completes the current objective on any contact of a "Player" collider;
// every qualifying contact reports again, by design of the hub's one-shot.
#include "mission/BriefcasePickup.h"

#include "mission/GameManager.h"
#include "platform/physics/Collider.h"

namespace game {

void BriefcasePickup::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  GameManager& gm = GameManager::instance.Checked();
  gm.updateOnce = true;
  gm.UpdateObjective();
}

void BriefcasePickup::Reflect(eng::ClassBuilder<BriefcasePickup>&) {}

ENG_COMPONENT(BriefcasePickup, 0);

}  // namespace game
