// Only the on-foot character takes it (vehicles share the "Player" tag), and
// only once, so walking through it again does not stretch the gun further.
#include "combat/GunUpgrade.h"

#include "combat/BulletScript.h"
#include "combat/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace game {

void GunUpgrade::OnTriggerEnter(eng::Collider& other) {
  if (taken_ || !other.gameObject().CompareTag("Player")) return;
  auto pc = other.gameObject().GetComponent<PlayerController>();
  if (!pc || !pc->bullets) return;
  auto gun = pc->bullets->GetComponent<BulletScript>();
  if (!gun) return;
  taken_ = true;
  gun->damage = damage;
  if (pc->gunMesh) {
    eng::Transform& t = pc->gunMesh->transform();
    const eng::Vector3 s = t.localScale();
    t.SetLocalScale({s.x * gunScale.x, s.y * gunScale.y, s.z * gunScale.z});
  }
}

void GunUpgrade::Reflect(eng::ClassBuilder<GunUpgrade>& b) {
  b.Field("damage", &GunUpgrade::damage).Field("gunScale", &GunUpgrade::gunScale);
}

ENG_COMPONENT(GunUpgrade, 0);

}  // namespace game
