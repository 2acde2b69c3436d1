// A projectile shows one impact: contacts after the first in the same step
// (or before its removal at the end of the frame) change nothing.
#include "combat/Shot.h"

#include <cmath>
#include <random>

#include "combat/CombatHud.h"
#include "combat/EffectPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
// Two physics steps of flight: how far past a face a shot can be found.
constexpr float kLookBackSeconds = 0.04f;
}  // namespace

void Shot::Start() {
  eng::Transform& t = transform();
  origin_ = t.position();
  if (spread > 0) {
    // Uniform over the disc of directions within `spread` of the aim.
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto& rng = gameObject().engine().random();
    const float angle = spread * std::sqrt(u(rng));
    const float around = 360.0f * u(rng);
    const eng::Quaternion tilt = eng::Quaternion::AngleAxis(around, eng::Vector3::forward()) *
                                 eng::Quaternion::AngleAxis(angle, eng::Vector3::right());
    t.SetRotation(t.rotation() * tilt);
  }
  if (muzzleFlash && EffectPool::instance) EffectPool::instance->Flash(origin_, t.forward());
}

void Shot::OnTriggerEnter(eng::Collider& other) {
  // A trigger contact has no point, and a fast shot is found well inside what
  // it met: look back along the flight for the face it went through.
  eng::Vector3 along = transform().forward();
  float speed = 0;
  if (auto rb = GetComponent<eng::Rigidbody>(); rb && rb->velocity().sqrMagnitude() > 1e-6f) {
    along = rb->velocity().normalized();
    speed = rb->velocity().magnitude();
  }
  const eng::Vector3 here = transform().position();
  const float back = speed * kLookBackSeconds + 0.5f;
  for (const auto& h : eng::Physics::RaycastAll(here - along * back, along, back + 0.5f)) {
    if (h.collider == &other) {
      Struck(other.gameObject(), h.point, h.normal);
      return;
    }
  }
  Struck(other.gameObject(), here, along * -1.0f);
}

void Shot::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject) return;
  eng::Vector3 point = transform().position(), normal = transform().forward() * -1.0f;
  if (!collision.contacts.empty()) {
    point = collision.contacts.front().point;
    normal = collision.contacts.front().normal;
  }
  Struck(*collision.gameObject, point, normal);
}

void Shot::Struck(eng::GameObject& other, const eng::Vector3& point, const eng::Vector3& normal) {
  if (struck_) return;
  struck_ = true;
  if (EffectPool::instance) EffectPool::instance->Impact(point, normal, &other);
  if (!CombatHud::instance) return;
  // The player's projectiles are missiles, which spare containers.
  if (fromPlayer) CombatHud::instance->ReportHit(other, false);
  else if (other.CompareTag("Player")) CombatHud::instance->NoteIncoming(origin_);
}

void Shot::Reflect(eng::ClassBuilder<Shot>& b) {
  b.Field("spread", &Shot::spread).Field("muzzleFlash", &Shot::muzzleFlash).Field("fromPlayer", &Shot::fromPlayer);
}

ENG_COMPONENT(Shot, 0);

}  // namespace game
