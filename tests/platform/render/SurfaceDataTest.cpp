// Surfaces described in data, without a window: the images made in code, the
// material and mesh descriptions that name them, and the meshes the levels
// and characters are built from (ribbons for roads, terrain blends, parts).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/Material.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/TextureSynth.h"
#include "platform/scene/AssetTreeLoaders.h"
#include "platform/scene/JsonTree.h"

using namespace eng;

namespace {

// Mean absolute difference of each pixel of column k from its neighbour in
// the next column (across = true) or of row k from the next row; the last
// column's or row's neighbour is the first, across the seam.
float Step(const SynthImage& img, int k, bool across) {
  float sum = 0;
  for (int i = 0; i < img.size; ++i)
    for (int c = 0; c < 3; ++c) {
      const auto at = [&](int j) {
        const int x = across ? j % img.size : i, y = across ? i : j % img.size;
        return static_cast<float>(img.rgba[(static_cast<size_t>(y) * img.size + x) * 4 + c]);
      };
      sum += std::fabs(at(k) - at(k + 1));
    }
  return sum / static_cast<float>(img.size * 3);
}
float ColumnStep(const SynthImage& img, int column) { return Step(img, column, true); }
float RowStep(const SynthImage& img, int row) { return Step(img, row, false); }

// A description and part of the message it must be refused with (empty:
// it must load).
struct Described {
  const char* json;
  const char* error;
};

template <class Load>
void ExpectEach(const std::vector<Described>& cases, Load load) {
  for (const Described& c : cases) {
    std::string error;
    const bool loaded = static_cast<bool>(load(c.json, error));
    if (!*c.error) {
      EXPECT_TRUE(loaded) << c.json << ": " << error;
    } else {
      EXPECT_FALSE(loaded) << c.json;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
    }
  }
}

}  // namespace

// A seam shows as a jump at the wrap larger than any step between
// neighbouring columns or rows inside the image (regular patterns such as
// bricks and panels have their edges inside too).
TEST(TextureSynth, EveryImageTilesWithoutASeamAndHasDetail) {
  for (const std::string& name : TextureSynth::Names()) {
    const SynthImage* img = TextureSynth::Get(name);
    ASSERT_TRUE(img) << name;
    ASSERT_EQ(img->rgba.size(), static_cast<size_t>(img->size) * img->size * 4) << name;
    float inside = 0, mean = 0;
    for (int k = 0; k + 1 < img->size; ++k) {
      inside = std::max({inside, ColumnStep(*img, k), RowStep(*img, k)});
      mean += ColumnStep(*img, k) / static_cast<float>(img->size);
    }
    const float seam = std::max(ColumnStep(*img, img->size - 1), RowStep(*img, img->size - 1));
    EXPECT_LT(seam, inside * 1.2f + 1.0f) << name << ": seam " << seam << " vs " << inside;
    if (name != "clouds") {
      EXPECT_GT(mean, 0.5f) << name << " is flat";
    }
  }
  EXPECT_EQ(TextureSynth::Get("grass"), TextureSynth::Get("grass")) << "made once";
  EXPECT_EQ(TextureSynth::Get("marble"), nullptr);
}

TEST(TextureSynth, WaterHoldsUnitNormalsThatPointUp) {
  const SynthImage& w = *TextureSynth::Get("water");
  float minUp = 1, tilt = 0;
  for (size_t i = 0; i < w.rgba.size(); i += 4) {
    const float x = w.rgba[i] / 127.5f - 1, z = w.rgba[i + 1] / 127.5f - 1, up = w.rgba[i + 2] / 127.5f - 1;
    EXPECT_NEAR(std::sqrt(x * x + z * z + up * up), 1.0f, 0.03f);
    minUp = std::min(minUp, up);
    tilt = std::max(tilt, std::sqrt(x * x + z * z));
  }
  EXPECT_GT(minUp, 0.3f);
  EXPECT_GT(tilt, 0.1f) << "ripples bend the normal";
}

TEST(SurfaceData, MaterialDescriptionsAreCheckedWithReasons) {
  ExpectEach({
      {R"({"texture":"brick","textureScale":1.5,"specular":0.4})", ""},
      {R"({"texture":"grass","texture2":"sand"})", ""},
      {R"({"pattern":"water"})", ""},
      {R"({"texture":"marble"})", "must name one of the made textures"},
      {R"({"texture":7})", "must name one of the made textures"},
      {R"({"texture2":"sand"})", "needs a \"texture\""},
      {R"({"texture":"grass","textureScale":0})", "positive number of metres"},
      {R"({"texture":"grass","textureScale":"big"})", "must be a number"},
      {R"({"pattern":"waves"})", "\"pattern\" must be"},
  }, LoadMaterialJson);
  std::string error;
  MaterialPtr m = LoadMaterialJson(R"({"texture":"grass","texture2":"sand","textureScale":5})", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->texture, "grass");
  EXPECT_EQ(m->texture2, "sand");
  EXPECT_FLOAT_EQ(m->textureScale, 5);
  m = LoadMaterialJson(R"("Water")", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->pattern, Material::Pattern::Water);
}

TEST(SurfaceData, MeshDescriptionsAreCheckedWithReasons) {
  ExpectEach({
      {R"({"primitive":"strip","points":[[0,0,0],[0,0,10]],"width":6,"markings":"road"})", ""},
      {R"({"primitive":"strip","points":[[0,0,0]]})", "2 to 4096 points"},
      {R"({"primitive":"strip","points":[[0,0,0],[1,2]]})", "2 to 4096 points"},
      {R"({"primitive":"strip","points":[[0,0,0],[0,0,5]],"markings":"zebra"})", "\"markings\" must be"},
      {R"({"primitive":"terrain","columns":2,"rows":2,"heights":[0,1,2,3],"blend":[0,"x",0,0]})", "\"blend\" must be"},
      {R"({"primitive":"parts","parts":[{"primitive":"box","color":[1,0,0]}]})", ""},
      {R"({"primitive":"parts","parts":[]})", "1 to 256 primitives"},
      {R"({"primitive":"parts","parts":[{"primitive":"parts","parts":[{"primitive":"box"}]}]})", "parts[0]: parts do not nest"},
      {R"({"primitive":"parts","parts":[{"primitive":"box"},{"primitive":"cube"}]})", "parts[1]: unknown primitive"},
      {R"({"primitive":"parts","parts":[{"primitive":"box","position":[1,2]}]})", "parts[0]: \"position\" must be"},
      {R"({"primitive":"parts","parts":[{"primitive":"box","colour":[1,0,0]}]})", "parts[0]: unknown key \"colour\""},
      // Values of the wrong kind are refused with a reason, never thrown.
      {R"({"primitive":"strip","points":[[0,0,0],[0,0,5]],"markings":5})", "\"markings\" must be"},
      {R"({"primitive":"parts","parts":[{"primitive":5}]})", "parts[0]: a mesh is an object with \"primitive\""},
      {R"({"primitive":"parts","parts":[{"primitive":"box","scale":2,"rotation":[0,90,0],"color":"#ff0000"}]})", ""},
  }, LoadMeshJson);
}

// Two pieces, one moved, turned and stretched: each keeps its own colour,
// lands where it was placed and keeps unit normals.
TEST(SurfaceData, PartsPlaceEachPieceInItsColour) {
  std::string error;
  MeshPtr m = LoadMeshJson(R"({"primitive":"parts","parts":[
      {"primitive":"box","size":[1,1,1],"color":[1,0,0,1]},
      {"primitive":"box","size":[1,1,1],"position":[0,3,0],"rotation":[0,45,0],"scale":[2,1,1],"color":[0,0,1,1]}]})",
                           error);
  ASSERT_TRUE(m) << error;
  ASSERT_TRUE(m->IsValid(&error)) << error;
  ASSERT_EQ(m->subMeshCount(), 1);
  const int half = m->vertexCount() / 2;
  for (int i = 0; i < m->vertexCount(); ++i) {
    const bool second = i >= half;
    EXPECT_EQ(m->colors[static_cast<size_t>(i)].b, second ? 1.0f : 0.0f) << i;
    EXPECT_NEAR(m->positions[static_cast<size_t>(i)].y, second ? 3.0f : 0.0f, 0.51f) << i;
    EXPECT_NEAR(m->normals[static_cast<size_t>(i)].magnitude(), 1.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(m->bounds.max.y, 3.5f, 1e-4f);
  // Stretched to 2 x 1 x 1, then turned: its corner reaches cos 45 + sin 45 / 2.
  EXPECT_NEAR(m->bounds.max.x, 1.0607f, 1e-3f);
}

TEST(SurfaceData, TerrainBlendGoesIntoVertexAlpha) {
  MeshPtr t = MeshPrimitives::Terrain(10, 10, 2, 2, {0, 0, 0, 0}, {0, 1, 0.25f});
  ASSERT_EQ(t->colors.size(), 4u);
  EXPECT_FLOAT_EQ(t->colors[0].a, 1);
  EXPECT_FLOAT_EQ(t->colors[1].a, 0);
  EXPECT_FLOAT_EQ(t->colors[2].a, 0.75f);
  EXPECT_FLOAT_EQ(t->colors[3].a, 1) << "a short list leaves the rest on the first image";
}

TEST(SurfaceData, TerrainReadsMissingAndBrokenHeightsAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  MeshPtr t = MeshPrimitives::Terrain(10, 10, 3, 2, {2, nan, inf, 4});
  ASSERT_EQ(t->vertexCount(), 6);
  const float want[6] = {2, 0, 0, 4, 0, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(t->positions[i].y, want[i]) << i;
  for (const Vector3& n : t->normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
}

// 40 x 20 cells come in 16 x 16 blocks: three across, two down, the edge ones
// short. Every vertex lands in some block, whose bounds hold it.
TEST(SurfaceData, TerrainBlocksCoverEveryCellOnceWithTheirBounds) {
  const int columns = 41, rows = 21;
  std::vector<float> heights;
  for (int i = 0; i < columns * rows; ++i) heights.push_back(static_cast<float>(i % 7));
  MeshPtr t = MeshPrimitives::Terrain(80, 40, columns, rows, heights);
  ASSERT_TRUE(t->IsValid());
  ASSERT_EQ(t->subMeshCount(), 6);
  ASSERT_EQ(t->submeshBounds.size(), 6u);
  const size_t sizes[6] = {16 * 16, 16 * 16, 8 * 16, 16 * 4, 16 * 4, 8 * 4};
  std::vector<int> seen(t->positions.size(), 0);
  for (size_t s = 0; s < 6; ++s) {
    const auto& idx = t->submeshes[s];
    EXPECT_EQ(idx.size(), sizes[s] * 6) << s;
    const Bounds& b = t->submeshBounds[s];
    for (uint32_t i : idx) {
      const Vector3& p = t->positions[i];
      EXPECT_TRUE(p.x >= b.min.x && p.y >= b.min.y && p.z >= b.min.z && p.x <= b.max.x && p.y <= b.max.y &&
                  p.z <= b.max.z)
          << "block " << s << " vertex " << i;
      ++seen[i];
    }
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << i;
  EXPECT_EQ(t->TriangleCount(), 40 * 20 * 2);
}

// A road bending through 90 degrees and climbing: every cross section is
// level and as wide as asked, faces up, and the painted lines lie on it.
TEST(SurfaceData, StripFollowsItsLineLevelAcrossWithMarkingsOnTop) {
  const std::vector<Vector3> line = {{0, 0, 0}, {0, 1, 20}, {5, 1.5f, 30}, {20, 2, 32}};
  MeshPtr road = MeshPrimitives::Strip(line, 6, "road");
  ASSERT_TRUE(road->IsValid());
  ASSERT_EQ(road->subMeshCount(), 2);
  for (size_t i = 0; i < line.size(); ++i) {
    const Vector3 a = road->positions[i * 2], b = road->positions[i * 2 + 1];
    EXPECT_NEAR((a - b).magnitude(), 6.0f, 1e-3f) << i;
    EXPECT_NEAR(a.y, line[i].y, 1e-4f) << i;
    EXPECT_NEAR(b.y, line[i].y, 1e-4f) << i;
    EXPECT_NEAR(((a + b) * 0.5f - line[i]).magnitude(), 0.0f, 1e-3f) << i;
  }
  for (const Vector3& n : road->normals) EXPECT_GT(n.y, 0.9f);
  // Clockwise seen from above: every triangle of the ribbon faces up.
  for (int s = 0; s < 2; ++s) {
    const auto& idx = road->submeshes[static_cast<size_t>(s)];
    ASSERT_FALSE(idx.empty());
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 p0 = road->positions[idx[t]], p1 = road->positions[idx[t + 1]], p2 = road->positions[idx[t + 2]];
      EXPECT_GT(Vector3::Cross(p1 - p0, p2 - p0).y, 0.0f) << "submesh " << s << " triangle " << t / 3;
    }
  }
  // Paint lies just above the ribbon under it: high enough not to flicker,
  // low enough not to float.
  auto ribbonHeight = [&](const Vector3& p, float& h) {
    const auto& idx = road->submeshes[0];
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 a = road->positions[idx[t]], b = road->positions[idx[t + 1]], c = road->positions[idx[t + 2]];
      const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      const float wa = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / d;
      const float wb = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / d;
      if (wa >= -1e-4f && wb >= -1e-4f && 1 - wa - wb >= -1e-4f) {
        h = wa * a.y + wb * b.y + (1 - wa - wb) * c.y;
        return true;
      }
    }
    return false;
  };
  size_t over = 0;
  const auto& paint = road->submeshes[1];
  for (uint32_t i : paint) {
    const Vector3 p = road->positions[i];
    float h = 0;
    if (!ribbonHeight(p, h)) continue;
    ++over;
    EXPECT_GT(p.y - h, 0.004f) << p.x << "," << p.z;
    EXPECT_LT(p.y - h, 0.03f) << p.x << "," << p.z;
  }
  EXPECT_GT(over, paint.size() * 9 / 10) << "the paint lies on the road";
  EXPECT_EQ(MeshPrimitives::Strip(line, 6, "none")->subMeshCount(), 1);
  EXPECT_EQ(MeshPrimitives::Strip(line, 16, "runway")->subMeshCount(), 2);
}

// Scene files hand meshes over parsed; a terrain read in place must come out
// as the text loader builds it and be refused with the same first reason.
TEST(SurfaceData, ParsedMeshDescriptionsLoadAsTheirText) {
  const AssetTreeLoaders::Loader* fromTree = AssetTreeLoaders::Find(Mesh::kAssetKind);
  ASSERT_TRUE(fromTree);
  const char* cases[] = {
      R"({"primitive":"terrain","width":8,"depth":6,"columns":3,"rows":2,"heights":[0,1.5,2,3,-1,0.25]})",
      R"({"primitive":"terrain","columns":2,"rows":2,"heights":[0,1,2,3],"blend":[0,0.5,1,0],"name":"ground"})",
      R"({"primitive":"terrain","columns":2,"rows":2})",
      R"({"primitive":"terrain","columns":2,"rows":2,"heights":[0,1,2,3],"blend":[0,"x",0,0]})",
      R"({"primitive":"terrain","columns":2,"rows":2,"heights":{"a":1}})",
      R"({"primitive":"terrain","columns":1,"rows":2,"heights":[0,"x"]})",
      R"({"primitive":"terrain","colums":2,"heights":[0,"x"]})",
      R"({"primitive":"terrain","width":8,"depth":6,"columns":3,"rows":2,"heights":"int16/100:AACWAMgALAGc/xkA"})",
      R"({"primitive":"terrain","columns":2,"rows":2,"heights":"int16/100:AA"})",
      R"({"primitive":"box","size":[1,2,3]})",
      R"({"primitive":"box","size":[1,2]})",
      R"({"primitive":"parts","name":"man","parts":[{"primitive":"sphere","radius":0.2,"position":[0,1,0]},
          {"primitive":"capsule","color":[1,0,0]}]})",
      R"({"primitive":"parts","parts":[{"primitive":"sphere"},{"primitive":"cube"}]})",
      R"({"primitive":"strip","points":[[0,0,0],[0,0,10]],"width":4,"markings":"road"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    JsonTree tree;
    std::string parseError, textError, treeError;
    ASSERT_TRUE(tree.Parse(text, parseError)) << parseError;
    MeshPtr expected = LoadMeshJson(text, textError);
    auto got = std::static_pointer_cast<Mesh>((*fromTree)(tree.root(), treeError));
    EXPECT_EQ(treeError, textError);
    ASSERT_EQ(!got, !expected);
    if (!got) continue;
    // A mesh read in place waits for its object to wake (MeshFilter::Awake),
    // unless an equal one was made already; made, it is filled in place.
    if (got->pending()) {
      EXPECT_TRUE(got->positions.empty());
      EXPECT_EQ(got->name, expected->name) << "named before it is made";
    }
    tree = JsonTree();  // the recipe owns what it needs
    got->BuildPending();
    EXPECT_FALSE(got->pending());
    EXPECT_EQ(got->name, expected->name);
    EXPECT_EQ(got->submeshes, expected->submeshes);
    ASSERT_EQ(got->positions.size(), expected->positions.size());
    for (size_t i = 0; i < got->positions.size(); ++i) {
      EXPECT_EQ(got->positions[i], expected->positions[i]) << i;
      EXPECT_EQ(got->colors[i].a, expected->colors[i].a) << i;
    }
    // The same description parsed again shares the mesh; other heights do not.
    JsonTree again;
    ASSERT_TRUE(again.Parse(text, parseError));
    EXPECT_EQ((*fromTree)(again.root(), treeError), got);
  }
  // Packed heights make the very terrain their decimals make.
  std::string error;
  MeshPtr listed = LoadMeshJson(cases[0], error), packed = LoadMeshJson(cases[7], error);
  ASSERT_TRUE(listed && packed) << error;
  EXPECT_EQ(packed->positions, listed->positions);
  EXPECT_EQ(packed->normals, listed->normals);
  JsonTree a, b;
  ASSERT_TRUE(a.Parse(R"({"primitive":"terrain","columns":2,"rows":2,"heights":[0,1,2,3]})", error));
  ASSERT_TRUE(b.Parse(R"({"primitive":"terrain","columns":2,"rows":2,"heights":[0,1,2,4]})", error));
  EXPECT_NE((*fromTree)(a.root(), error), (*fromTree)(b.root(), error));

  // Materials handed over parsed: equal ones shared, others apart, faults
  // worded as the text loader words them.
  const AssetTreeLoaders::Loader* materials = AssetTreeLoaders::Find(Material::kAssetKind);
  ASSERT_TRUE(materials);
  const char* inlineMaterial = R"({"color": [1, 0, 0], "name": "red"})";
  JsonTree m1, m2, m3, bad;
  ASSERT_TRUE(m1.Parse(inlineMaterial, error) && m2.Parse(inlineMaterial, error) &&
              m3.Parse(R"({"color": [0, 1, 0]})", error) && bad.Parse("7", error));
  auto red = (*materials)(m1.root(), error);
  ASSERT_TRUE(red) << error;
  EXPECT_EQ((*materials)(m2.root(), error), red);
  EXPECT_NE((*materials)(m3.root(), error), red);
  std::string treeError, textError;
  EXPECT_FALSE((*materials)(bad.root(), treeError));
  EXPECT_FALSE(LoadMaterialJson("7", textError));
  EXPECT_EQ(treeError, textError);
}
