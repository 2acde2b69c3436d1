// Mesh combining: positions and normals transformed, attributes copied,
// triangles re-based onto the combined vertex list, submesh rules.
#include <gtest/gtest.h>

#include "platform/render/MeshCombine.h"
#include "platform/render/MeshPrimitives.h"

using namespace eng;

namespace {

// One triangle with distinct attributes, in submesh 0; optional second
// submesh with another triangle.
MeshPtr Tri(bool twoSubmeshes = false) {
  auto m = std::make_shared<Mesh>("tri");
  m->positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
  m->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  m->tangents = std::vector<Vector4>(6, Vector4(1, 0, 0, 1));
  m->uv = {{0, 0}, {0, 1}, {1, 0}, {0.5f, 0.5f}, {0.6f, 0.5f}, {0.5f, 0.6f}};
  m->uv2 = {{0.1f, 0}, {0.1f, 1}, {1.1f, 0}, {0, 0}, {0, 0}, {0, 0}};
  m->colors = {Color::red(), Color::green(), Color::blue(), Color::white(), Color::white(), Color::white()};
  m->submeshes = {{0, 1, 2}};
  if (twoSubmeshes) m->submeshes.push_back({3, 4, 5});
  m->RecalculateBounds();
  return m;
}

// Two triangles sharing the diagonal's two corners.
MeshPtr Quad() {
  auto m = std::make_shared<Mesh>("quad");
  m->positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  m->submeshes = {{0, 1, 2, 0, 2, 3}};
  m->RecalculateBounds();
  return m;
}

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

struct Case {
  const char* name;
  std::vector<CombineInstance> instances;
  bool merge;
  std::vector<Vector3> positions;           // expected, in order
  std::vector<std::vector<uint32_t>> subs;  // expected index lists
};

}  // namespace

TEST(MeshCombine, TableOfCases) {
  const MeshPtr tri = Tri();
  const MeshPtr two = Tri(true);
  const MeshPtr quad = Quad();
  const Matrix4x4 move = Matrix4x4::Translate({10, 0, 0});
  const Matrix4x4 turn = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));  // +z -> +x
  const Matrix4x4 grow = Matrix4x4::Scale({2, 3, 4});
  std::vector<Case> cases = {
      {"one mesh, identity", {{tri, 0, Matrix4x4::Identity()}}, true, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}}},
      {"three meshes with transforms",
       {{tri, 0, move}, {tri, 0, turn}, {tri, 0, grow}},
       true,
       {{10, 0, 0}, {10, 1, 0}, {11, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}, {0, 3, 0}, {2, 0, 0}},
       {{0, 1, 2, 3, 4, 5, 6, 7, 8}}},
      {"a submesh index takes only its vertices",
       {{two, 1, Matrix4x4::Identity()}},
       true,
       {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}},
       {{0, 1, 2}}},
      {"unmerged keeps one submesh per instance",
       {{two, 0, Matrix4x4::Identity()}, {two, 1, move}},
       false,
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {15, 5, 5}, {16, 5, 5}, {15, 6, 5}},
       {{0, 1, 2}, {3, 4, 5}}},
      {"shared corners are reused within an instance, never across instances",
       {{quad, 0, Matrix4x4::Identity()}, {quad, 0, move}},
       true,
       {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {10, 0, 0}, {10, 1, 0}, {11, 1, 0}, {11, 0, 0}},
       {{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}}},
      {"missing mesh and bad submesh are skipped",
       {{nullptr, 0, move}, {tri, 3, move}, {tri, 0, move}},
       true,
       {{10, 0, 0}, {10, 1, 0}, {11, 0, 0}},
       {{0, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshPtr out = MeshCombine::Combine(c.instances, c.merge);
    ASSERT_TRUE(out);
    std::string why;
    EXPECT_TRUE(out->IsValid(&why)) << why;
    ASSERT_EQ(out->positions.size(), c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) ExpectNear(out->positions[i], c.positions[i], "position");
    EXPECT_EQ(out->submeshes, c.subs);
  }
}

TEST(MeshCombine, CopiesAttributesAndTransformsNormals) {
  const MeshPtr tri = Tri();
  // Rotated a quarter turn about y, then stretched along x: the normal (0,0,-1)
  // turns to (-1,0,0) and stays unit length.
  const Matrix4x4 m = Matrix4x4::Scale({3, 1, 1}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
  MeshPtr out = MeshCombine::Combine({{tri, 0, Matrix4x4::Identity()}, {tri, 0, m}});
  ASSERT_EQ(out->vertexCount(), 6);
  for (int i = 0; i < 3; ++i) {
    const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(i + 3);
    EXPECT_EQ(out->uv[b], tri->uv[a]);
    EXPECT_EQ(out->uv2[b], tri->uv2[a]);
    EXPECT_EQ(out->colors[b], tri->colors[a]);
    ExpectNear(out->normals[b], {-1, 0, 0}, "normal");
    ExpectNear(Vector3(out->tangents[b].x, out->tangents[b].y, out->tangents[b].z), {0, 0, -1}, "tangent");
  }
  // Non-uniform scale: a sloped normal must follow the inverse transpose, so
  // it stays perpendicular to the transformed surface.
  auto slope = MeshPrimitives::Ramp({1, 1, 1});
  const Matrix4x4 squash = Matrix4x4::Scale({1, 1, 4});
  MeshPtr s = MeshCombine::Combine({{slope, 0, squash}});
  for (size_t t = 0; t + 2 < s->submeshes[0].size(); t += 3) {
    const uint32_t a = s->submeshes[0][t], b = s->submeshes[0][t + 1], c = s->submeshes[0][t + 2];
    const Vector3 e1 = s->positions[b] - s->positions[a], e2 = s->positions[c] - s->positions[a];
    EXPECT_NEAR(Vector3::Dot(s->normals[a], e1.normalized()), 0.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(s->normals[a], e2.normalized()), 0.0f, 1e-3f);
  }
}

TEST(MeshCombine, MirroringKeepsTrianglesFacingOut) {
  const MeshPtr box = MeshPrimitives::Box();
  MeshPtr out = MeshCombine::Combine({{box, 0, Matrix4x4::Scale({-1, 1, 1})}});
  // Clockwise winding seen from outside: the face normal from the winding
  // agrees with the stored normal.
  for (size_t t = 0; t + 2 < out->submeshes[0].size(); t += 3) {
    const uint32_t a = out->submeshes[0][t], b = out->submeshes[0][t + 1], c = out->submeshes[0][t + 2];
    const Vector3 face = Vector3::Cross(out->positions[b] - out->positions[a], out->positions[c] - out->positions[a]);
    EXPECT_GT(Vector3::Dot(face, out->normals[a]), 0.0f);
  }
  EXPECT_EQ(out->bounds.min, Vector3(-0.5f, -0.5f, -0.5f));
}

// Merged with cells: instances go to the cell of their centre, one submesh
// per cell with its own bounds, so each part can be culled on its own.
TEST(MeshCombine, CellsSplitAMergedMeshIntoCulledParts) {
  const MeshPtr box = MeshPrimitives::Box();
  const std::vector<CombineInstance> three = {{box, 0, Matrix4x4::Translate({0, 0, 0})},
                                              {box, 0, Matrix4x4::Translate({100, 0, 0})},
                                              {box, 0, Matrix4x4::Translate({3, 0, 2})}};
  MeshPtr out = MeshCombine::Combine(three, true, 30);
  ASSERT_EQ(out->subMeshCount(), 2);
  ASSERT_EQ(out->submeshBounds.size(), 2u);
  EXPECT_EQ(out->TriangleCount(0), 2 * box->TriangleCount(0)) << "the two near boxes share a cell";
  EXPECT_EQ(out->TriangleCount(1), box->TriangleCount(0));
  ExpectNear(out->submeshBounds[0].min, {-0.5f, -0.5f, -0.5f}, "near cell min");
  ExpectNear(out->submeshBounds[0].max, {3.5f, 0.5f, 2.5f}, "near cell max");
  ExpectNear(out->submeshBounds[1].center(), {100, 0, 0}, "far cell");
  std::string why;
  EXPECT_TRUE(out->IsValid(&why)) << why;

  // Everything in one cell, or no cells asked for: one submesh as before.
  for (float cell : {0.0f, 500.0f}) {
    MeshPtr one = MeshCombine::Combine(three, true, cell);
    EXPECT_EQ(one->subMeshCount(), 1) << cell;
    EXPECT_TRUE(one->submeshBounds.empty()) << cell;
  }
}
