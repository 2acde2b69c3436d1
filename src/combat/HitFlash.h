// A character's hit flash: for a moment every mesh of the character is drawn
// in one bright material, so a hit reads on the target itself. Put on the
// character templates; the impact effects call Flash.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class HitFlash : public eng::Component {
 public:
  eng::Color color{1, 0.85f, 0.8f, 1};
  float duration = 0.08f;  // seconds of game time

  // Starts (or lengthens) the flash.
  void Flash();
  bool flashing() const { return !saved_.empty(); }

  void LateUpdate() override;
  void OnDisable() override { Restore(); }

  static void Reflect(eng::ClassBuilder<HitFlash>& b);

 private:
  void Restore();

  // Each renderer's own materials while the flash covers them.
  std::vector<std::pair<eng::Ref<eng::MeshRenderer>, std::vector<eng::MaterialPtr>>> saved_;
  eng::MaterialPtr flashMaterial_;
  double until_ = 0;
};

}  // namespace game
