// Grounded gunner. The range test compares the squared distance with
// `maxRange` as set in the level data (400 means 20 units), which avoids a
// square root per gunner per frame.
#include "combat/EnemyFireGrounded.h"

#include "combat/FireRateGate.h"
#include "combat/PlayerController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"

namespace game {

namespace {
// LookAt alone would also tip the object up or down when the target stands higher or lower;
// writing back only the yaw drops that pitch and roll.
void FaceLevel(eng::Transform& t, const eng::Vector3& at) {
  t.LookAt(at, eng::Vector3::up());
  t.SetEulerAngles({0, t.eulerAngles().y, 0});
}
}  // namespace

void EnemyFireGrounded::Start() {
  // A template cannot name the scene's character; unset means the on-foot one.
  if (!target) {
    if (auto character = gameObject().engine().FindObjectOfType<PlayerController>(true)) target = character->transform();
  }
  audioSource = GetComponent<eng::AudioSource>();
  // A reference set in the level data wins over the lookup, and the result may still be empty,
  // which is why later uses test it.
  if (!anime) anime = GetComponent<eng::Animator>();
}

// The health bar turns before the range test, so it faces the target even out of range. The dead
// test comes later and stops turning and firing during the three seconds the body remains.
void EnemyFireGrounded::Update() {
  const eng::Vector3 targetPos = target->position();
  mainCanvas->transform().LookAt(targetPos, eng::Vector3::up());
  playerPos = targetPos - transform().position();
  // Height counts too, and the limit itself is outside: with maxRange 400, an offset of (12, 0,
  // 16) gives 144 + 256 = 400, which is not in range.
  isInRange = playerPos.sqrMagnitude() < maxRange;
  if (!isInRange) {
    StopAnimation();
    return;
  }
  if (dead) return;
  FaceLevel(transform(), targetPos);
  // The muzzle is aimed from its own position, and the new bullet copies this rotation, so shots
  // start level.
  FaceLevel(bulletSpawnLocation.Checked(), targetPos);
  // With fireRate 0.5, a shot at 10.0 moves the mark to 10.5, and the next needs a time past 11.0.
  if (PassFireRateGate(nextFireTime, fireRate))
    eng::Instantiate(bullet.Checked(), bulletSpawnLocation->position(), bulletSpawnLocation->rotation());
  // The gate is tested before audioSource, so its mark advances even when there is no source to
  // play on.
  if (PassFireRateGate(nextFireTimeSound, fireRateSound) && audioSource) audioSource->PlayOneShot(gunSound);
  // StopAnimation rearms this flag on leaving range, so the animator is told to shoot once per
  // entry, not every frame.
  if (triggerAnime) {
    triggerAnime = false;
    StartAnimation();
  }
}

void EnemyFireGrounded::StartAnimation() {
  startFire = true;
  if (anime) anime->SetBool("Shoot", true);
}

void EnemyFireGrounded::StopAnimation() {
  startFire = false;
  if (anime) anime->SetBool("Shoot", false);
  triggerAnime = true;
}

// Hits after death still lower the health and the slider, but `dead` keeps the death steps to one
// run. Health is not clamped: 40 less 100 leaves -60.
void EnemyFireGrounded::ReduceEnemyHealth(float damage) {
  enemyHealth -= damage;
  healthSlider->SetValue(enemyHealth);
  if (enemyHealth > 0 || dead) return;
  dead = true;
  if (anime) anime->SetTrigger("Dead");
  mainCanvas->SetActive(false);
  // The box is looked for only when there is no capsule, so one collider at most is switched off.
  if (auto capsule = GetComponent<eng::CapsuleCollider>()) capsule->SetEnabled(false);
  else if (auto box = GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  transform().SetParent(nullptr, true);
  eng::Ref<eng::GameObject> fx = eng::Instantiate(*blast, transform().position(), transform().rotation());
  // The explosion copy goes after two seconds, before the body does at three.
  eng::Destroy(fx, 2.0f);
  eng::Destroy(gameObject(), 3.0f);
}

void EnemyFireGrounded::Reflect(eng::ClassBuilder<EnemyFireGrounded>& b) {
  b.Field("bullet", &EnemyFireGrounded::bullet)
      .Field("bulletSpawnLocation", &EnemyFireGrounded::bulletSpawnLocation)
      .Field("fireRate", &EnemyFireGrounded::fireRate)
      .Field("fireRateSound", &EnemyFireGrounded::fireRateSound)
      .Field("gunSound", &EnemyFireGrounded::gunSound)
      .Field("maxRange", &EnemyFireGrounded::maxRange)
      .Field("target", &EnemyFireGrounded::target)
      .Field("enemyHealth", &EnemyFireGrounded::enemyHealth)
      .Field("mainCanvas", &EnemyFireGrounded::mainCanvas)
      .Field("healthSlider", &EnemyFireGrounded::healthSlider)
      .Field("blast", &EnemyFireGrounded::blast)
      .Field("startFire", &EnemyFireGrounded::startFire)
      .Field("nextFireTime", &EnemyFireGrounded::nextFireTime)
      .Field("nextFireTimeSound", &EnemyFireGrounded::nextFireTimeSound)
      .Field("anime", &EnemyFireGrounded::anime)
      .Field("isInRange", &EnemyFireGrounded::isInRange)
      .Field("dead", &EnemyFireGrounded::dead)
      .Field("triggerAnime", &EnemyFireGrounded::triggerAnime)
      .Op("ReduceEnemyHealth", &EnemyFireGrounded::ReduceEnemyHealth)
      .Op("StartAnimation", &EnemyFireGrounded::StartAnimation)
      .Op("StopAnimation", &EnemyFireGrounded::StopAnimation);
}

ENG_COMPONENT(EnemyFireGrounded, 0);

}  // namespace game
