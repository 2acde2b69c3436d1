// The flash swaps materials rather than tinting shared ones: materials are
// shared between every object that names them, so a tint would light up the
// whole squad.
#include "combat/HitFlash.h"

#include "platform/render/MeshRenderer.h"

namespace game {

void HitFlash::Flash() {
  until_ = gameObject().engine().time() + duration;
  if (flashing()) return;
  if (!flashMaterial_) {
    flashMaterial_ = std::make_shared<eng::Material>();
    flashMaterial_->name = "HitFlash";
    flashMaterial_->color = color;
    flashMaterial_->emission = 0.85f;
  }
  for (const auto& r : gameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) {
    saved_.emplace_back(r, r->sharedMaterials);
    for (auto& m : r->sharedMaterials) m = flashMaterial_;
  }
}

void HitFlash::LateUpdate() {
  if (flashing() && gameObject().engine().time() >= until_) Restore();
}

void HitFlash::Restore() {
  for (auto& [renderer, materials] : saved_)
    if (renderer) renderer->sharedMaterials = materials;
  saved_.clear();
}

void HitFlash::Reflect(eng::ClassBuilder<HitFlash>& b) {
  b.Field("color", &HitFlash::color).Field("duration", &HitFlash::duration).Op("Flash", &HitFlash::Flash);
}

ENG_COMPONENT(HitFlash, 0);

}  // namespace game
