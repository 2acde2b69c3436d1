// Mesh combining: copies the vertices each listed submesh actually uses (so
// combining one submesh of a large mesh does not drag the rest along) into a
// new mesh in one local space.
#include "platform/render/MeshCombine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace eng::MeshCombine {

namespace {
// Inverse transpose of the upper 3x3 carries normals correctly under
// non-uniform scale; mirrored matrices flip the tangent handedness.
struct NormalMatrix {
  float n[9];
  float det;
  explicit NormalMatrix(const Matrix4x4& m) {
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Transpose of the inverse = cofactor matrix / det.
    n[0] = (e * i - f * h) * inv; n[1] = -(d * i - f * g) * inv; n[2] = (d * h - e * g) * inv;
    n[3] = -(b * i - c * h) * inv; n[4] = (a * i - c * g) * inv; n[5] = -(a * h - b * g) * inv;
    n[6] = (b * f - c * e) * inv; n[7] = -(a * f - c * d) * inv; n[8] = (a * e - b * d) * inv;
  }
  Vector3 Apply(const Vector3& v) const {
    return {n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z,
            n[6] * v.x + n[7] * v.y + n[8] * v.z};
  }
};
}  // namespace

namespace {
bool Usable(const CombineInstance& ci) {
  return ci.mesh && ci.subMeshIndex >= 0 && ci.subMeshIndex < ci.mesh->subMeshCount();
}

// The submesh each instance goes to when merging by cells, or empty when all
// fall in one cell.
std::vector<size_t> CellSlots(const std::vector<CombineInstance>& instances, float cellSize) {
  std::vector<Vector3> centres(instances.size());
  float minX = INFINITY, minZ = INFINITY;
  for (size_t i = 0; i < instances.size(); ++i) {
    if (!Usable(instances[i])) continue;
    centres[i] = instances[i].transform.MultiplyPoint3x4(instances[i].mesh->bounds.center());
    minX = std::min(minX, centres[i].x);
    minZ = std::min(minZ, centres[i].z);
  }
  std::map<std::pair<long, long>, size_t> cells;
  std::vector<size_t> slots(instances.size(), 0);
  for (size_t i = 0; i < instances.size(); ++i) {
    if (!Usable(instances[i])) continue;
    const std::pair<long, long> cell{std::lround(std::floor((centres[i].x - minX) / cellSize)),
                                     std::lround(std::floor((centres[i].z - minZ) / cellSize))};
    slots[i] = cells.emplace(cell, cells.size()).first->second;
  }
  if (cells.size() <= 1) return {};
  return slots;
}
}  // namespace

MeshPtr Combine(const std::vector<CombineInstance>& instances, bool mergeSubMeshes, float cellSize) {
  auto out = std::make_shared<Mesh>("Combined Mesh");
  bool anyNormals = false, anyTangents = false, anyUv = false, anyUv2 = false, anyColors = false;
  // At most every listed index brings a new vertex, and never more than its
  // mesh holds: room for that much is taken once.
  size_t vertexRoom = 0, largestSource = 0;
  for (const auto& ci : instances) {
    if (!ci.mesh) continue;
    anyNormals |= !ci.mesh->normals.empty();
    anyTangents |= !ci.mesh->tangents.empty();
    anyUv |= !ci.mesh->uv.empty();
    anyUv2 |= !ci.mesh->uv2.empty();
    anyColors |= !ci.mesh->colors.empty();
    if (!Usable(ci)) continue;
    const size_t listed = ci.mesh->submeshes[static_cast<size_t>(ci.subMeshIndex)].size();
    vertexRoom += std::min(listed, ci.mesh->positions.size());
    largestSource = std::max(largestSource, ci.mesh->positions.size());
  }
  const std::vector<size_t> cellOf =
      mergeSubMeshes && cellSize > 0 ? CellSlots(instances, cellSize) : std::vector<size_t>{};
  if (mergeSubMeshes) {
    size_t cells = 1;
    for (size_t c : cellOf) cells = std::max(cells, c + 1);
    out->submeshes.resize(cells);
    std::vector<size_t> indexRoom(cells, 0);
    for (size_t n = 0; n < instances.size(); ++n)
      if (Usable(instances[n]))
        indexRoom[cellOf.empty() ? 0 : cellOf[n]] +=
            instances[n].mesh->submeshes[static_cast<size_t>(instances[n].subMeshIndex)].size();
    for (size_t c = 0; c < cells; ++c) out->submeshes[c].reserve(indexRoom[c]);
  } else {
    out->submeshes.reserve(instances.size());
  }
  out->positions.reserve(vertexRoom);
  if (anyNormals) out->normals.reserve(vertexRoom);
  if (anyTangents) out->tangents.reserve(vertexRoom);
  if (anyUv) out->uv.reserve(vertexRoom);
  if (anyUv2) out->uv2.reserve(vertexRoom);
  if (anyColors) out->colors.reserve(vertexRoom);

  // Source vertex -> combined vertex for the instance at hand; the entries an
  // instance set are put back to kUnset after it, so each instance costs what
  // it uses, not the size of its mesh.
  constexpr uint32_t kUnset = UINT32_MAX;
  std::vector<uint32_t> remap(largestSource, kUnset);
  std::vector<uint32_t> used;
  for (size_t n = 0; n < instances.size(); ++n) {
    const CombineInstance& ci = instances[n];
    if (!Usable(ci)) continue;
    const Mesh& src = *ci.mesh;
    const auto& srcIndices = src.submeshes[static_cast<size_t>(ci.subMeshIndex)];
    const NormalMatrix nm(ci.transform);
    const float handed = nm.det < 0 ? -1.0f : 1.0f;
    // A mirroring matrix turns clockwise triangles anticlockwise; swapping
    // two corners keeps them facing outward.
    const bool flip = nm.det < 0;
    if (!mergeSubMeshes) out->submeshes.emplace_back();
    auto& dst = mergeSubMeshes ? out->submeshes[cellOf.empty() ? 0 : cellOf[n]] : out->submeshes.back();
    if (!mergeSubMeshes) dst.reserve(srcIndices.size());
    used.clear();
    auto vertex = [&](uint32_t s) -> uint32_t {
      uint32_t& slot = remap[s];
      if (slot != kUnset) return slot;
      slot = static_cast<uint32_t>(out->positions.size());
      used.push_back(s);
      out->positions.push_back(ci.transform.MultiplyPoint3x4(src.positions[s]));
      if (anyNormals)
        out->normals.push_back(s < src.normals.size() ? nm.Apply(src.normals[s]).normalized() : Vector3::up());
      if (anyTangents) {
        if (s < src.tangents.size()) {
          const Vector4& t = src.tangents[s];
          const Vector3 d = ci.transform.MultiplyVector(Vector3(t.x, t.y, t.z)).normalized();
          out->tangents.emplace_back(d.x, d.y, d.z, t.w * handed);
        } else {
          out->tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
        }
      }
      if (anyUv) out->uv.push_back(s < src.uv.size() ? src.uv[s] : Vector2());
      if (anyUv2) out->uv2.push_back(s < src.uv2.size() ? src.uv2[s] : Vector2());
      if (anyColors) out->colors.push_back(s < src.colors.size() ? src.colors[s] : Color::white());
      return slot;
    };
    for (size_t t = 0; t + 2 < srcIndices.size(); t += 3) {
      const uint32_t a = srcIndices[t], b = srcIndices[t + 1], c = srcIndices[t + 2];
      if (a >= src.positions.size() || b >= src.positions.size() || c >= src.positions.size()) continue;
      const uint32_t va = vertex(a), vb = vertex(b), vc = vertex(c);
      dst.push_back(va);
      dst.push_back(flip ? vc : vb);
      dst.push_back(flip ? vb : vc);
    }
    for (const uint32_t s : used) remap[s] = kUnset;
  }
  out->RecalculateBounds();
  if (!cellOf.empty()) {
    out->submeshBounds.reserve(out->submeshes.size());
    for (const auto& sub : out->submeshes) {
      Bounds b{Vector3(INFINITY, INFINITY, INFINITY), Vector3(-INFINITY, -INFINITY, -INFINITY)};
      for (uint32_t i : sub) b.Encapsulate(out->positions[i]);
      if (sub.empty()) b = Bounds{};
      out->submeshBounds.push_back(b);
    }
  }
  out->MarkChanged();
  return out;
}

}  // namespace eng::MeshCombine
