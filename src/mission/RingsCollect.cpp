// Ring pass. The "here" line is written for every contact, tagged or not, so
// a level designer can see the ring's volume being touched at all.
#include "mission/RingsCollect.h"

#include "mission/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace game {

void RingsCollect::OnTriggerEnter(eng::Collider& other) {
  eng::Log::Info("here");
  if (!other.gameObject().CompareTag("Player")) return;
  Take();
  Invoke("DestroyGameObject", 1.0f);
}

void RingsCollect::Take() {
  if (!once) return;
  once = false;
  gameObject().SetActive(false);
  GameManager& gm = GameManager::instance.Checked();
  // The current objective is about to be completed: the chain forgets it.
  if (gm.objCount >= 0 && gm.objCount < static_cast<int>(gm.levelObj.size()))
    gm.levelObj[static_cast<size_t>(gm.objCount)].Reset();
  gm.updateOnce = true;
  gm.UpdateObjective();
}

void RingsCollect::DestroyGameObject() { eng::Destroy(gameObject()); }

void RingsCollect::Reflect(eng::ClassBuilder<RingsCollect>& b) {
  b.Field("once", &RingsCollect::once).Op("DestroyGameObject", &RingsCollect::DestroyGameObject);
}

ENG_COMPONENT(RingsCollect, 0);

}  // namespace game
