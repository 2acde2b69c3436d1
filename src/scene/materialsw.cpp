// An index the scene set outside the list applies nothing and restarts the
// cycle at 0, instead of reading past the list.
#include "scene/materialsw.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"

namespace game {

using namespace eng;

void materialsw::Update() {
  if (Input::GetKeyDown(KeyCode::Alpha9)) NextMaterialUsed();
}

void materialsw::NextMaterialUsed() {
  const int count = static_cast<int>(myMaterials.size());
  if (NextMaterial < 0 || NextMaterial >= count) {
    NextMaterial = 0;
    return;
  }
  GetComponent<MeshRenderer>()->SetSharedMaterial(myMaterials[static_cast<size_t>(NextMaterial)]);
  if (NextMaterial < count - 1) NextMaterial += 1;
  else NextMaterial = 0;
}

void materialsw::Reflect(ClassBuilder<materialsw>& b) {
  b.Field("myMaterials", &materialsw::myMaterials).Field("NextMaterial", &materialsw::NextMaterial);
  b.Op("NextMaterialUsed", &materialsw::NextMaterialUsed);
}

ENG_COMPONENT(materialsw, 0);

}  // namespace game
