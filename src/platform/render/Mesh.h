// Geometry shared between renderers: per-vertex attributes as parallel arrays
// (so the combiner and the primitives touch only what they need) and one index
// list per submesh. A version number lets the GL side cache buffers per mesh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

// Axis-aligned box in the mesh's local space.
struct Bounds {
  Vector3 min;
  Vector3 max;
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  // Grows the box to hold p; inline because bounds are taken per vertex.
  void Encapsulate(const Vector3& p) {
    min = {Mathf::Min(min.x, p.x), Mathf::Min(min.y, p.y), Mathf::Min(min.z, p.z)};
    max = {Mathf::Max(max.x, p.x), Mathf::Max(max.y, p.y), Mathf::Max(max.z, p.z)};
  }
};

// Triangles are listed clockwise as seen from the side their normal points
// to (outside), as usual with left-handed axes; the renderer culls the other
// side. Every attribute array is either empty or as long as `positions`.
class Mesh {
 public:
  static constexpr const char* kAssetKind = "Mesh";
  Mesh();
  explicit Mesh(std::string meshName);

  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;  // xyz tangent, w handedness (+1 or -1)
  std::vector<Vector2> uv;
  std::vector<Vector2> uv2;
  std::vector<Color> colors;
  std::vector<std::vector<uint32_t>> submeshes;  // three indices per triangle
  Bounds bounds;
  // Optional, one per submesh: a large mesh cut into pieces (a terrain) is
  // culled piece by piece when these are given. Left empty by most meshes.
  std::vector<Bounds> submeshBounds;

  int vertexCount() const { return static_cast<int>(positions.size()); }
  int subMeshCount() const { return static_cast<int>(submeshes.size()); }
  int TriangleCount(int submesh) const;
  int TriangleCount() const;

  // Smooth normals: each vertex gets the area-weighted mean of its triangles'
  // faces. Shared vertices smooth, split vertices keep hard edges.
  void RecalculateNormals();
  // Tangents along the direction of increasing u; needs normals and uv.
  void RecalculateTangents();
  void RecalculateBounds();

  // Anyone who edits the arrays directly calls this so cached GPU copies are
  // rebuilt. The Recalculate* calls do it themselves.
  void MarkChanged();
  // Unique across all meshes ever made, so a new mesh at a freed address never
  // matches a stale cache entry.
  uint64_t version() const { return version_.value; }

  // A mesh too heavy to make for an object that may never wake (a dormant
  // level's terrain) is loaded empty with its recipe; MeshFilter or
  // MeshCollider runs it when its object first wakes, filling this mesh in
  // place so every holder of the pointer sees the same geometry.
  void SetRecipe(std::function<void(Mesh&)> recipe) { recipe_ = std::move(recipe); }
  bool pending() const { return static_cast<bool>(recipe_); }
  void BuildPending();

  // Attribute arrays all as long as positions and indices all in range.
  bool IsValid(std::string* why = nullptr) const;

 private:
  // A copied mesh is a different mesh to the GPU cache, so copying draws a
  // fresh number instead of sharing the source's.
  struct Stamp {
    uint64_t value;
    Stamp();
    Stamp(const Stamp&);
    Stamp& operator=(const Stamp&);
  };
  Stamp version_;
  std::function<void(Mesh&)> recipe_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace eng
