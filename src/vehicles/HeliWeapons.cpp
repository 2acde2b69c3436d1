// Gun and rockets. A shot always spends ammunition and starts its reload,
// whether or not its ray finds anything. The push waits in a routine for
// the distance-based flight time and re-checks that its target still
// exists, since the target may be gone by the time the shot "arrives".
// Triggers read the engine's "Fire1"/"Fire2" at exactly 1, and nothing fires
// while the game is frozen behind a dialog.
#include "vehicles/HeliWeapons.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/HeliController.h"

namespace game {

namespace {
constexpr float kBulletSecondsPerUnit = 0.012f;
constexpr float kRocketSecondsPerUnit = 0.018f;
constexpr float kBulletPush = 300.0f;
constexpr float kRocketPush = 600.0f;
constexpr float kBlastForce = 300.0f;
constexpr float kBlastRadius = 10.0f;
constexpr float kBlastLift = 3.0f;
}  // namespace

void HeliWeapons::Awake() {
  eng::Transform* parent = transform().parent();
  _heli = parent ? eng::Ref<eng::GameObject>(parent->gameObject()) : eng::Ref<eng::GameObject>();
}

eng::GameObject& HeliWeapons::Pivot(size_t index) const {
  // operator[] does no bounds check, so a list that is too short is turned into a named error
  // before it is indexed.
  if (index >= WeaponsPivot.size()) throw eng::MissingReference("WeaponsPivot has no entry " + std::to_string(index));
  return WeaponsPivot[index].Checked();
}

void HeliWeapons::Update() {
  const float dt = eng::Time::deltaTime();
  // Both timers run down ahead of the control check, so a reload begun in flight still finishes
  // after the helicopter stops being controlled.
  if (_curBulletReload > 0.0f) _curBulletReload -= dt;
  if (_curRocketReload > 0.0f) _curRocketReload -= dt;
  if (!_heli->GetComponent<HeliController>()->controlled()) return;
  if (eng::Time::timeScale() <= 0.0f) return;  // a click on a dialog is no trigger pull
  // A held trigger fires again as soon as its timer reaches zero or below. Gun and rockets keep
  // separate timers, so both can fire in one frame. The ammunition test here is what keeps the
  // counts from going negative.
  if (eng::Input::GetAxis("Fire1") == 1.0f && Bullets > 0 && _curBulletReload <= 0.0f) FireGun();
  if (eng::Input::GetAxis("Fire2") == 1.0f && Rockets > 0 && _curRocketReload <= 0.0f) FireRocket();
}

void HeliWeapons::FireGun() {
  // Looked up first, so a missing pivot throws before any ammunition is spent or a reload starts.
  eng::GameObject& gun = Pivot(0);
  const eng::Transform& t = gun.transform();
  eng::RaycastHit hit;
  if (eng::Physics::Raycast(t.position(), t.forward(), hit)) {
    // The routine outlives the local hit, so it is handed its own reference to the object and a
    // finished delay.
    StartCoroutine(BulletFlight(eng::Ref<eng::GameObject>(hit.gameObject()), hit.distance * kBulletSecondsPerUnit));
  }
  eng::AudioSource& sound = gun.GetComponent<eng::AudioSource>().Checked();
  sound.pitch = eng::Random::Range(0.8f, 1.2f);
  sound.Play();
  gun.GetComponent<eng::ParticleSystem>()->Emit(1);
  Bullets -= 1;
  _curBulletReload = BulletReloadTime;
}

void HeliWeapons::FireRocket() {
  // The flag flips on each launch, so the launchers take turns: starting from false, the pivots
  // used are 2, 1, 2.
  eng::GameObject& launcher = Pivot(_rightRocketSide ? 1 : 2);
  eng::AudioSource& sound = launcher.GetComponent<eng::AudioSource>().Checked();
  sound.pitch = eng::Random::Range(0.9f, 1.1f);
  sound.Play();
  launcher.GetComponent<eng::ParticleSystem>()->Emit(1);
  _rightRocketSide = !_rightRocketSide;
  // Still the launcher picked above; the flip only affects the next rocket.
  const eng::Transform& t = launcher.transform();
  eng::RaycastHit hit;
  if (eng::Physics::Raycast(t.position(), t.forward(), hit)) {
    StartCoroutine(
        RocketFlight(hit.point, eng::Ref<eng::GameObject>(hit.gameObject()), hit.distance * kRocketSecondsPerUnit));
  }
  Rockets -= 1;
  _curRocketReload = RocketReloadTime;
}

// Parameters are taken by value because the coroutine resumes after the caller has returned, when
// references to its locals would dangle.
eng::Routine HeliWeapons::BulletFlight(eng::Ref<eng::GameObject> target, float delay) {
  co_await eng::WaitForSeconds{delay};
  if (!target) co_return;
  if (auto body = target->GetComponent<eng::Rigidbody>()) {
    // The direction is the helicopter's heading on arrival, not the line of the shot, so turning
    // during the delay turns the push.
    body->AddForce(_heli->transform().forward() * kBulletPush);
  }
}

eng::Routine HeliWeapons::RocketFlight(eng::Vector3 point, eng::Ref<eng::GameObject> target, float delay) {
  co_await eng::WaitForSeconds{delay};
  if (target) {
    if (auto body = target->GetComponent<eng::Rigidbody>()) body->AddForce(_heli->transform().forward() * kRocketPush);
  }
  // Outside the target test, so the blast still goes off at the stored point when the target has
  // gone. A surviving target whose collider lies within the radius gets this on top of the direct
  // push.
  for (eng::Collider* c : eng::Physics::OverlapSphere(point, kBlastRadius)) {
    if (auto body = c->gameObject().GetComponent<eng::Rigidbody>()) {
      body->AddExplosionForce(kBlastForce, point, kBlastRadius, kBlastLift);
    }
  }
}

void HeliWeapons::Reflect(eng::ClassBuilder<HeliWeapons>& b) {
  b.Field("WeaponsPivot", &HeliWeapons::WeaponsPivot)
      .Field("Rockets", &HeliWeapons::Rockets)
      .Field("Bullets", &HeliWeapons::Bullets)
      .Field("RocketReloadTime", &HeliWeapons::RocketReloadTime)
      .Field("_curRocketReload", &HeliWeapons::_curRocketReload)
      .Field("BulletReloadTime", &HeliWeapons::BulletReloadTime)
      .Field("_curBulletReload", &HeliWeapons::_curBulletReload)
      .Field("_rightRocketSide", &HeliWeapons::_rightRocketSide)
      .Field("_heli", &HeliWeapons::_heli);
}

ENG_COMPONENT(HeliWeapons, 0);

}  // namespace game
