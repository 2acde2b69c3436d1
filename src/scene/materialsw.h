// Material switcher: key 9 of the main row puts the next of `myMaterials` on
// the object's renderer, cycling back to the first after the last.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class materialsw : public eng::Component {
 public:
  std::vector<eng::MaterialPtr> myMaterials;
  int NextMaterial = 0;  // index of the material applied next

  void Update() override;
  void NextMaterialUsed();
  static void Reflect(eng::ClassBuilder<materialsw>& b);
};

}  // namespace game
