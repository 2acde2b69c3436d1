// Objects are kept by weak handle: one removed while standing in the volume
// simply drops out.
#include "vehicles/BoardingVolume.h"

#include <algorithm>

#include "mission/GameManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"

namespace game {

// Returns true for every collider tagged "Player", also when its object is already listed. An
// object is stored at most once, so a single Leave or Forget is enough to take it out.
bool BoardingVolume::Enter(eng::Collider& other) {
  eng::GameObject& go = other.gameObject();
  if (!go.CompareTag("Player")) return false;
  if (!Contains(go)) inside_.emplace_back(go);
  return true;
}

bool BoardingVolume::Leave(eng::Collider& other) {
  eng::GameObject& go = other.gameObject();
  if (!go.CompareTag("Player")) return false;
  Forget(go);
  return true;
}

// The same pass also drops handles whose object is gone, so the list does not grow with dead
// entries.
void BoardingVolume::Forget(const eng::GameObject& object) {
  inside_.erase(std::remove_if(inside_.begin(), inside_.end(),
                               [&](const eng::Ref<eng::GameObject>& r) { return !r || r.get() == &object; }),
                inside_.end());
}

bool BoardingVolume::Contains(const eng::GameObject& object) const {
  return std::any_of(inside_.begin(), inside_.end(), [&](const eng::Ref<eng::GameObject>& r) { return r.get() == &object; });
}

// A missing hub or stage counts as not standing here, unlike in MayBoard, which demands both.
bool BoardingVolume::HoldsStage() const {
  const GameManager* hub = GameManager::instance.get();
  const eng::GameObject* stage = hub ? hub->activePlayer.get() : nullptr;
  return stage && Contains(*stage);
}

// The press and the visible button are tested first, so the hub and its stage are demanded only in
// a frame where a boarding is possible.
bool BoardingVolume::MayBoard(const eng::GameObject& getInButton) const {
  if (!eng::VirtualInput::GetButtonDown("GetInVehicle") || !getInButton.activeInHierarchy()) return false;
  const GameManager& hub = GameManager::instance.Checked();
  const eng::GameObject& stage = hub.activePlayer.Checked();
  return GameManager::KindOf(stage) == StageKind::OnFoot && Contains(stage);
}

}  // namespace game
