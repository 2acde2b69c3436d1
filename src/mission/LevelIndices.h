// The level indices that carry rules of their own, named once for every
// component that applies them (the hub, the pickups, the boarding points,
// the landing and the dialogs).
#pragma once

namespace game::levels {

// The weapon controls stay hidden until the rifle there is picked up.
inline constexpr int kWeaponPickup = 2;
// The bazooka is offered for coins at its pickup.
inline constexpr int kBazookaOffer = 4;
// The last mission: the plane must be repaired before boarding, kills and
// rescues complete no objective, the landed plane lingers a second, and
// there is no next level.
inline constexpr int kLast = 9;

}  // namespace game::levels
