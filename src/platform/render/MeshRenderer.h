// Draws the MeshFilter's mesh on the same object: submesh i with material i
// (the last material repeats when there are fewer). Drawn only while live.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace eng {

template <class C> class ClassBuilder;

class MeshRenderer : public Component {
 public:
  std::vector<MaterialPtr> sharedMaterials;  // scene field "materials"
  bool castShadows = true;
  bool receiveShadows = true;

  MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front(); }
  void SetSharedMaterial(MaterialPtr m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials.front() = std::move(m);
  }

  ~MeshRenderer() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<MeshRenderer>& b);
};

}  // namespace eng
