// Destructible car or container. The objective report must come before the
// detach: the hub records the object's parent (its group) from the report.
#include "combat/CarDamage.h"

#include "mission/GameManager.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void CarDamage::ReduceCarHealth(float damage) {
  if (!Pierces(damage)) return;
  health -= damage;
  if (health > 0) return;
  health = 0;
  if (dead) return;
  dead = true;
  eng::Ref<eng::GameObject> fx = eng::Instantiate(*blast, transform().position(), transform().rotation());
  eng::Destroy(fx, 2.0f);
  transform().GetChild(0).GetComponent<eng::MeshRenderer>()->SetSharedMaterial(CarDamagedMesh);
  GameManager::instance->updateSubObjective(gameObject());
  transform().SetParent(nullptr, true);
  eng::Destroy(gameObject(), 1.0f);
}

void CarDamage::Reflect(eng::ClassBuilder<CarDamage>& b) {
  b.Field("health", &CarDamage::health)
      .Field("blast", &CarDamage::blast)
      .Field("CarDamagedMesh", &CarDamage::CarDamagedMesh)
      .Field("dead", &CarDamage::dead)
      .Field("armour", &CarDamage::armour)
      .Op("ReduceCarHealth", &CarDamage::ReduceCarHealth);
}

ENG_COMPONENT(CarDamage, 0);

}  // namespace game
