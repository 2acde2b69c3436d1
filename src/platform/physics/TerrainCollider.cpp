// Heightfield collider registration, and a height look-up that matches the
// collision surface (bilinear within a cell) for placing things on terrain.
#include "platform/physics/TerrainCollider.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace eng {

float TerrainCollider::SampleHeight(const Vector3& worldPosition) const {
  int cols = std::max(2, columns), rws = std::max(2, rows);
  Vector3 local = transform().InverseTransformPoint(worldPosition) - center;
  float fx = Mathf::Clamp(local.x / std::max(width, 1e-6f), 0.0f, 1.0f) * static_cast<float>(cols - 1);
  float fz = Mathf::Clamp(local.z / std::max(depth, 1e-6f), 0.0f, 1.0f) * static_cast<float>(rws - 1);
  int x0 = std::min(static_cast<int>(fx), cols - 2), z0 = std::min(static_cast<int>(fz), rws - 2);
  auto at = [&](int x, int z) {
    size_t i = static_cast<size_t>(z) * static_cast<size_t>(cols) + static_cast<size_t>(x);
    return i < heights.size() ? heights[i] : 0.0f;
  };
  float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  float h = Mathf::LerpUnclamped(Mathf::LerpUnclamped(at(x0, z0), at(x0 + 1, z0), tx),
                                 Mathf::LerpUnclamped(at(x0, z0 + 1), at(x0 + 1, z0 + 1), tx), tz);
  return transform().TransformPoint(Vector3(local.x, h, local.z) + center).y;
}

void TerrainCollider::Reflect(ClassBuilder<TerrainCollider>& b) {
  InheritReflection<Collider>(b);
  b.Field("width", &TerrainCollider::width)
      .Field("depth", &TerrainCollider::depth)
      .Field("columns", &TerrainCollider::columns)
      .Field("rows", &TerrainCollider::rows)
      .Field("heights", &TerrainCollider::heights);
}

ENG_COMPONENT(TerrainCollider, 0);

}  // namespace eng
