// Groups combine entries by material identity in order of first use, which
// fixes the order of the "Combined mesh" children. One material puts the
// result on this object itself so no extra object appears.
#include "scene/CombineChildren.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshCombine.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace game {

using namespace eng;

namespace {
// Merged scenery is kept in cells this wide (metres) so the renderer still
// culls what is out of view and draws near cells first.
constexpr float kCellSize = 30.0f;
}  // namespace

void CombineChildren::Start() {
  std::vector<Ref<MeshFilter>> filters = gameObject().GetComponentsInChildren<MeshFilter>();
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();

  std::vector<std::pair<MaterialPtr, std::vector<CombineInstance>>> table;
  for (const Ref<MeshFilter>& filter : filters) {
    if (!filter) continue;
    Ref<MeshRenderer> renderer = filter->GetComponent<MeshRenderer>();
    const MeshPtr& mesh = filter->sharedMesh;
    if (!renderer || !renderer->enabled() || !mesh) continue;
    const Matrix4x4 matrix = toLocal * filter->transform().localToWorldMatrix();
    const int lastSubMesh = mesh->subMeshCount() - 1;
    for (size_t m = 0; m < renderer->sharedMaterials.size(); ++m) {
      const MaterialPtr& material = renderer->sharedMaterials[m];
      CombineInstance entry;
      entry.mesh = mesh;
      entry.subMeshIndex = std::min(static_cast<int>(m), lastSubMesh);
      entry.transform = matrix;
      auto it = std::find_if(table.begin(), table.end(), [&](const auto& g) { return g.first == material; });
      if (it == table.end()) {
        table.emplace_back(material, std::vector<CombineInstance>{});
        it = table.end() - 1;
      }
      it->second.push_back(std::move(entry));
    }
    renderer->SetEnabled(false);
  }

  for (auto& [material, entries] : table) {
    if (table.size() == 1) {
      Ref<MeshFilter> filter = GetComponent<MeshFilter>();
      if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
      Ref<MeshRenderer> renderer = GetComponent<MeshRenderer>();
      if (!renderer) renderer = &gameObject().AddComponent<MeshRenderer>();
      filter->sharedMesh = MeshCombine::Combine(entries, generateTriangleStrips, kCellSize);
      // One slot: the merged mesh's submeshes all draw with this material.
      renderer->sharedMaterials = {material};
      renderer->SetEnabled(true);
    } else {
      GameObject& child = Engine::Get().CreateObject("Combined mesh", &transform());
      child.transform().SetLocalScale(Vector3::one());
      child.transform().SetLocalRotation(Quaternion::identity());
      child.transform().SetLocalPosition(Vector3::zero());
      MeshFilter& filter = child.AddComponent<MeshFilter>();
      MeshRenderer& renderer = child.AddComponent<MeshRenderer>();
      renderer.sharedMaterials = {material};
      filter.sharedMesh = MeshCombine::Combine(entries, generateTriangleStrips, kCellSize);
    }
  }
}

void CombineChildren::Reflect(ClassBuilder<CombineChildren>& b) {
  b.Field("generateTriangleStrips", &CombineChildren::generateTriangleStrips);
}

ENG_COMPONENT(CombineChildren, 0);

}  // namespace game
