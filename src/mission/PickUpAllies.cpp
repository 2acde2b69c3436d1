// Rescue report: the hub tests the group later, so all this does is report
// and remove itself within the hub's 3 seconds.
#include "mission/PickUpAllies.h"

#include "mission/GameManager.h"
#include "platform/physics/Collider.h"

namespace game {

void PickUpAllies::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  GameManager::instance->updateSubObjective(eng::Ref<eng::GameObject>(&gameObject()));
  eng::Destroy(gameObject(), 1.0f);
}

void PickUpAllies::Reflect(eng::ClassBuilder<PickUpAllies>&) {}

ENG_COMPONENT(PickUpAllies, 0);

}  // namespace game
