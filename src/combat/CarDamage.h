// Health pool of a destructible car or container: at 0 it explodes once,
// shows its wreck material, reports to the objective chain, leaves its group
// at once (so the group count drops) and is removed a second later. An
// armoured one (a half-track, a bunker) shrugs off any hit weaker than its
// `armour`: gunfire rings off it and only a missile breaks it.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

namespace game {

class CarDamage : public eng::Component {
 public:
  float health = 100;
  eng::Ref<eng::GameObject> blast;
  eng::MaterialPtr CarDamagedMesh;
  bool dead = false;
  float armour = 0;  // a hit dealing less than this does nothing

  // Whether a hit of `damage` gets through the armour.
  bool Pierces(float damage) const { return damage >= armour; }

  void ReduceCarHealth(float damage);

  static void Reflect(eng::ClassBuilder<CarDamage>& b);
};

}  // namespace game
