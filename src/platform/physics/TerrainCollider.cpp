// Heightfield collider registration, and a height look-up that matches the
// collision surface for placing things on terrain: each cell is two planar
// triangles split from its (0, 1) corner to its (1, 0) corner, as Bullet's
// heightfield and the drawn terrain mesh split it.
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
  const float h00 = at(x0, z0), h10 = at(x0 + 1, z0), h01 = at(x0, z0 + 1), h11 = at(x0 + 1, z0 + 1);
  float h = tx + tz <= 1.0f ? h00 + (h10 - h00) * tx + (h01 - h00) * tz
                            : h11 + (h01 - h11) * (1.0f - tx) + (h10 - h11) * (1.0f - tz);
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
