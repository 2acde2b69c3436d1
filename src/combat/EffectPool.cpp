// Surfaces are told apart by what the game already knows about an object
// (its tag, an animation controller, its material's name), so levels need no
// extra markings for the right impact to show.
#include "combat/EffectPool.h"

#include "combat/HitFlash.h"
#include "platform/render/MeshRenderer.h"

namespace game {

namespace {

bool MetalMaterial(const eng::GameObject& go) {
  auto renderer = go.GetComponent<eng::MeshRenderer>();
  if (!renderer) renderer = go.GetComponentInChildren<eng::MeshRenderer>();
  if (!renderer) return false;
  for (const auto& m : renderer->sharedMaterials)
    if (m && m->name.find("Metal") != std::string::npos) return true;
  return false;
}

// The flash of the character the hit object belongs to (a limb, the body).
eng::Ref<HitFlash> FlashOf(const eng::GameObject& hit) {
  for (const eng::Transform* t = &hit.transform(); t; t = t->parent())
    if (auto flash = t->gameObject().GetComponent<HitFlash>()) return flash;
  return {};
}

}  // namespace

void EffectPool::Awake() { instance = eng::Ref<EffectPool>(this); }

Surface EffectPool::SurfaceOf(const eng::GameObject& hit) {
  if (FlashOf(hit) || hit.CompareTag("Enemy")) return Surface::Character;
  if (hit.CompareTag("car") || hit.CompareTag("container") || hit.CompareTag("Player")) return Surface::Metal;
  return MetalMaterial(hit) ? Surface::Metal : Surface::Ground;
}

void EffectPool::Burst(eng::ParticleSystem& ps, const eng::Vector3& at, const eng::Vector3& along, int count) {
  eng::Vector3 dir = along.sqrMagnitude() > 1e-8f ? along.normalized() : eng::Vector3::up();
  // LookRotation needs an up that is not along the direction.
  const eng::Vector3 up = std::abs(dir.y) > 0.99f ? eng::Vector3::forward() : eng::Vector3::up();
  ps.transform().SetPositionAndRotation(at, eng::Quaternion::LookRotation(dir, up));
  ps.Emit(count);
}

void EffectPool::Flash(const eng::Vector3& position, const eng::Vector3& forward) {
  if (muzzleFlash) Burst(*muzzleFlash, position, forward, flashCount);
}

void EffectPool::Impact(const eng::Vector3& point, const eng::Vector3& normal, eng::GameObject* hit) {
  const Surface s = hit ? SurfaceOf(*hit) : Surface::Ground;
  if (s == Surface::Character) {
    if (blood) Burst(*blood, point, normal, bloodCount);
    if (auto flash = FlashOf(*hit)) flash->Flash();
  } else if (s == Surface::Metal) {
    if (sparks) Burst(*sparks, point, normal, sparkCount);
  } else if (dust) {
    Burst(*dust, point, normal, dustCount);
  }
}

void EffectPool::Reflect(eng::ClassBuilder<EffectPool>& b) {
  b.Field("muzzleFlash", &EffectPool::muzzleFlash)
      .Field("dust", &EffectPool::dust)
      .Field("sparks", &EffectPool::sparks)
      .Field("blood", &EffectPool::blood)
      .Field("flashCount", &EffectPool::flashCount)
      .Field("dustCount", &EffectPool::dustCount)
      .Field("sparkCount", &EffectPool::sparkCount)
      .Field("bloodCount", &EffectPool::bloodCount);
}

ENG_COMPONENT(EffectPool, 0);

}  // namespace game
