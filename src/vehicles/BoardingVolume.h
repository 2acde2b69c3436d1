// What the two boarding points share: who stands in the trigger volume, and
// whether a get-in press counts. A press boards only while the current stage
// is the on-foot character, it stands in this volume and the get-in button is
// shown; a press from anywhere else, or from inside a vehicle, does nothing.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace game {

class BoardingVolume {
 public:
  // Trigger enter / leave of a collider; true when it is tagged "Player".
  bool Enter(eng::Collider& other);
  bool Leave(eng::Collider& other);
  // Deactivated objects send no "left": the character switched off by a
  // boarding, or the point itself switched off, must not count as still in.
  void Forget(const eng::GameObject& object);
  void Clear() { inside_.clear(); }

  bool Contains(const eng::GameObject& object) const;
  // The mission's current stage stands in the volume.
  bool HoldsStage() const;
  // This frame's get-in press counts for the point showing `getInButton`.
  bool MayBoard(const eng::GameObject& getInButton) const;

 private:
  std::vector<eng::Ref<eng::GameObject>> inside_;
};

}  // namespace game
