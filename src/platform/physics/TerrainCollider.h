// Heightfield collider laid out like MeshPrimitives::Terrain: columns along
// +x over `width`, rows along +z over `depth`, heights[row * columns + column],
// origin at the corner sample. Missing samples read as 0.
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace eng {

class TerrainCollider : public Collider {
 public:
  float width = 100.0f;
  float depth = 100.0f;
  int columns = 2;
  int rows = 2;
  std::vector<float> heights;
  Kind kind() const override { return Kind::Terrain; }
  // Ground height at a world x/z on the collision surface, for placement.
  float SampleHeight(const Vector3& worldPosition) const;
  static void Reflect(ClassBuilder<TerrainCollider>& b);
};

}  // namespace eng
