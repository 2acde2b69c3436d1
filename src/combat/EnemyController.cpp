// Enemy soldier. Detection asks for a body carrying the movement input and the
// "Player" tag, so vehicles (also tagged "Player") are never engaged. Shots
// leave level, along the horizontal bearing to the player. A killed soldier
// neither turns nor fires during the 2 s before it is removed.
#include "combat/EnemyController.h"

#include "combat/FireRateGate.h"
#include "combat/PlayerController.h"
#include "combat/ThirdPersonUserControl.h"
#include "mission/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {
// Only a collider on an object carrying the movement input can make the
// detection sphere matter. When each such collider is plainly outside the
// sphere, the physics query is not worth asking (a frame of every soldier).
bool PlayerBodyMayBeNear(const eng::Component& self, float radius) {
  constexpr float kSlack = 0.5f;  // contact margins and rounding
  const eng::Vector3 here = self.transform().position();
  for (ThirdPersonUserControl* u : ThirdPersonUserControl::instances()) {
    eng::GameObject& go = u->gameObject();
    if (&go.engine() != &self.gameObject().engine() || !go.activeInHierarchy()) continue;
    for (const auto& c : go.components()) {
      const auto* col = dynamic_cast<const eng::Collider*>(c.get());
      if (!col || !col->isLive()) continue;
      const float reach = radius + col->boundingRadius() + kSlack;
      if ((col->worldCenter() - here).sqrMagnitude() <= reach * reach) return true;
    }
  }
  return false;
}
}  // namespace

void EnemyController::Start() {
  // A template cannot name the scene's character; unset means the on-foot one.
  if (!target) {
    if (auto character = gameObject().engine().FindObjectOfType<PlayerController>(true)) target = character->transform();
  }
  enemy_Anim = GetComponent<eng::Animator>();
  audioSource = GetComponent<eng::AudioSource>();
}

void EnemyController::Update() {
  if (enemyDead) return;
  const bool playerAlive = target->GetComponent<PlayerController>().Checked().deadOnce;
  if (playerAlive) {
    isPlayerInRadius();
    LookAtPlayer();
  } else if (once) {
    once = false;
    if (enemy_Anim) enemy_Anim->SetBool("PlayerInRange", false);
  }
}

void EnemyController::isPlayerInRadius() {
  if (!PlayerBodyMayBeNear(*this, radius)) return;
  const auto found = eng::Physics::OverlapSphere(transform().position(), radius);
  for (eng::Collider* c : found) {
    if (!c || !c->alive()) continue;
    eng::GameObject& go = c->gameObject();
    rb = go.GetComponent<eng::Rigidbody>();
    if (rb && go.GetComponent<ThirdPersonUserControl>() && go.CompareTag("Player")) {
      if (enemy_Anim) enemy_Anim->SetBool("PlayerInRange", true);
      StartShooting();
    }
  }
}

void EnemyController::LookAtPlayer() { transform().LookAt(target->position(), eng::Vector3::up()); }

void EnemyController::StartShooting() {
  eng::Transform& muzzle = bulletSpawnLocation.Checked();
  muzzle.LookAt(target->position(), eng::Vector3::up());
  muzzle.SetEulerAngles({0, muzzle.eulerAngles().y, 0});
  if (PassFireRateGate(nextFireTime, fireRate))
    eng::Instantiate(bullet.Checked(), muzzle.position(), muzzle.rotation());
  if (PassFireRateGate(nextFireTimeSound, fireRateSound) && audioSource) audioSource->PlayOneShot(gunSound);
}

void EnemyController::ReduceEnemyHealth(float damage) {
  enemyHealth -= damage;
  if (enemyHealth > 0) return;
  enemyHealth = 0;
  if (enemyDead) return;
  enemyDead = true;
  if (enemy_Anim) enemy_Anim->SetTrigger("EnemyDead");
  GameManager::instance->updateSubObjective(gameObject());
  eng::Destroy(gameObject(), 2.0f);
}

void EnemyController::Reflect(eng::ClassBuilder<EnemyController>& b) {
  b.Field("target", &EnemyController::target)
      .Field("enemy_Anim", &EnemyController::enemy_Anim)
      .Field("radius", &EnemyController::radius)
      .Field("bullet", &EnemyController::bullet)
      .Field("bulletSpawnLocation", &EnemyController::bulletSpawnLocation)
      .Field("fireRate", &EnemyController::fireRate)
      .Field("fireRateSound", &EnemyController::fireRateSound)
      .Field("nextFireTime", &EnemyController::nextFireTime)
      .Field("nextFireTimeSound", &EnemyController::nextFireTimeSound)
      .Field("once", &EnemyController::once)
      .Field("gunSound", &EnemyController::gunSound)
      .Field("audioSource", &EnemyController::audioSource)
      .Field("enemyHealth", &EnemyController::enemyHealth)
      .Field("enemyDead", &EnemyController::enemyDead)
      .Op("ReduceEnemyHealth", &EnemyController::ReduceEnemyHealth)
      .Op("isPlayerInRadius", &EnemyController::isPlayerInRadius)
      .Op("LookAtPlayer", &EnemyController::LookAtPlayer)
      .Op("StartShooting", &EnemyController::StartShooting);
}

ENG_COMPONENT(EnemyController, 0);

}  // namespace game
