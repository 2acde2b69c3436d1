// One flash per frame however many bullets left in it: at 5 a second that is
// one per bullet, and a burst never stacks flashes on one spot.
#include "combat/GunEffects.h"

#include "combat/CombatHud.h"
#include "combat/EffectPool.h"

namespace game {

void GunEffects::Start() {
  gun_ = GetComponent<eng::ParticleSystem>();
  if (gun_) seen_ = gun_->emittedCount();
}

void GunEffects::Update() {
  if (!gun_) return;
  const long emitted = gun_->emittedCount();
  if (emitted == seen_) return;
  seen_ = emitted;
  if (EffectPool::instance) EffectPool::instance->Flash(transform().position(), transform().forward());
}

void GunEffects::OnParticleCollision(eng::GameObject& other) {
  if (!gun_) return;
  gun_->GetCollisionEvents(other, events_);
  if (!events_.empty() && EffectPool::instance)
    EffectPool::instance->Impact(events_.front().intersection, events_.front().normal, &other);
  if (CombatHud::instance) CombatHud::instance->ReportHit(other, true);
}

void GunEffects::Reflect(eng::ClassBuilder<GunEffects>&) {}

ENG_COMPONENT(GunEffects, 0);

}  // namespace game
