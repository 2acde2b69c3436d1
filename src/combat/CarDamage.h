// Health pool of a destructible car or container: at 0 it explodes once,
// shows its wreck material, reports to the objective chain, leaves its group
// at once (so the group count drops) and is removed a second later.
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

  void ReduceCarHealth(float damage);

  static void Reflect(eng::ClassBuilder<CarDamage>& b);
};

}  // namespace game
