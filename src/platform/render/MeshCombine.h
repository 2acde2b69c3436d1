// Merges many placed submeshes into one mesh so static scenery costs one draw
// call per material instead of one per object.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace eng {

struct CombineInstance {
  MeshPtr mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform;  // from the instance's mesh space into the result's space
};

namespace MeshCombine {
// Copies each instance's submesh (only the vertices it uses) into a new mesh:
// positions through the matrix, normals and tangents through its inverse
// transpose, both uv sets and colours as they are, indices re-based.
// mergeSubMeshes: all triangles in submesh 0; otherwise one submesh per
// instance, in order. Instances with no mesh or a bad submesh index are
// skipped. Missing attributes of one source are filled with defaults when
// another source has them.
// cellSize > 0 with mergeSubMeshes: the instances are grouped by the square
// cell (on x-z, from the lowest instance centre) their centre falls in, one
// submesh per cell in order of first use, each with its bounds
// (Mesh::submeshBounds), so the parts out of view are still culled. All in
// one cell gives the single submesh as without cells.
MeshPtr Combine(const std::vector<CombineInstance>& instances, bool mergeSubMeshes = true, float cellSize = 0);
}  // namespace MeshCombine

}  // namespace eng
