// Enemy soldier. Detection asks for a body carrying the movement input and the
// "Player" tag, so vehicles (also tagged "Player") are never engaged. Shots
// leave level, along the horizontal bearing to the player. A killed soldier
// neither turns nor fires during the 2 s before it is removed.
#include "combat/EnemyController.h"

#include <cmath>

#include "combat/FireRateGate.h"
#include "combat/PlayerController.h"
#include "combat/ThirdPersonUserControl.h"
#include "mission/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {
// Only a collider on an object carrying the movement input, a rigid body and
// the "Player" tag can make the detection sphere matter, and the player's
// body is a capsule: its gap to the sphere is plain geometry, which the
// collider works out with its simulated shape's own sizes. The physics query
// is asked only when that answer is too close to call (or the shape has no
// cheap answer), so the soldier sees exactly what the query would report,
// without paying for the ground and props inside the sphere every frame.
constexpr float kTooClose = 0.01f;  // contact margins and float rounding

// How many player colliders the sphere certainly touches (`body`: the rigid
// body of the last), or -1 when only the physics query can tell.
int PlayerBodiesTouched(const eng::Component& self, float radius, eng::Ref<eng::Rigidbody>& body) {
  const eng::Vector3 here = self.transform().position();
  int touched = 0;
  for (ThirdPersonUserControl* u : ThirdPersonUserControl::instances()) {
    eng::GameObject& go = u->gameObject();
    if (&go.engine() != &self.gameObject().engine() || !go.activeInHierarchy()) continue;
    eng::Ref<eng::Rigidbody> rb = go.GetComponent<eng::Rigidbody>();
    if (!rb || !go.CompareTag("Player")) continue;
    if (!eng::Physics::LayerInMask(go.layer(), eng::Physics::DefaultRaycastLayers)) continue;
    for (const auto& c : go.components()) {
      const eng::Collider* col = eng::detail::As<eng::Collider>(c.get());
      if (!col || !col->isLive() || col->isTrigger) continue;
      const float gap = col->GapToSphere(here, radius);
      if (std::isnan(gap) || std::fabs(gap) <= kTooClose) return -1;
      if (gap < 0) {
        ++touched;
        body = rb;
      }
    }
  }
  return touched;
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
  eng::Ref<eng::Rigidbody> body;
  if (const int touched = PlayerBodiesTouched(*this, radius, body); touched >= 0) {
    if (touched > 0) rb = body;
    for (int i = 0; i < touched; ++i) {
      if (enemy_Anim) enemy_Anim->SetBool("PlayerInRange", true);
      StartShooting();
    }
    return;
  }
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
