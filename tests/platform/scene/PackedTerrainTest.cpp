// Terrains as scene files hold them: heights and paint packed as text, read
// back exactly as their decimals, refused whole when damaged, and the meshes
// of a dormant level (terrain and props) made only when that level first wakes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/scene/PackedNumbers.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits. A short last group is
// filled with zero bits, and n bytes need n + 1 digits, hence k <= n; the rest becomes '='. The
// single byte 1 gives v = 0x010000 and so "AQ==".
std::string Base64(const std::string& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Writes each number as 16 bits of two's complement, low byte first, behind the prefix: -225 is
// 0xFF1F and goes out as 1F FF. Higher bits are dropped without a word, so callers must stay
// within -32768 to 32767.
std::string Pack(const std::vector<int>& hundredths) {
  std::string bytes;
  for (int q : hundredths) {
    bytes += static_cast<char>(q & 0xFF);
    bytes += static_cast<char>((q >> 8) & 0xFF);
  }
  return std::string(kPackedNumbersPrefix) + Base64(bytes);
}

// Every 16-bit value decodes to the float its two-decimal text parses to.
TEST(PackedNumbers, EveryValueReadsAsItsDecimalText) {
  std::vector<int> all;
  for (int q = -32768; q <= 32767; ++q) all.push_back(q);
  std::vector<float> got;
  std::string error;
  ASSERT_TRUE(UnpackNumbers(Pack(all), got, error)) << error;
  ASSERT_EQ(got.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int q = all[i];
    char text[32];
    // The sign is written apart from the digits because integer division loses it for small
    // values: -5 / 100 is 0, yet the text must be "-0.05".
    std::snprintf(text, sizeof text, "%s%d.%02d", q < 0 ? "-" : "", std::abs(q) / 100, std::abs(q) % 100);
    // The text is parsed as a double and then narrowed to float, and the comparison is exact, with
    // no tolerance.
    ASSERT_EQ(got[i], static_cast<float>(std::strtod(text, nullptr))) << text;
  }
}

TEST(PackedNumbers, DamagedTextIsRefusedWithItsReason) {
  // The third row cuts "AQACAA==" down to "AQA=", which holds the two bytes of a single number, so
  // correct padding reads as one value. The refused rows cover a length that is no multiple of
  // four, a foreign character in a middle or last group, '=' before the end, and a missing prefix.
  const struct {
    std::string text;
    std::string error;  // "" when it reads
    std::size_t count;
  } cases[] = {
      {"int16/100:", "", 0},
      {Pack({1, -2, 3}), "", 3},
      {Pack({1, 2}).substr(0, kPackedNumbersPrefix.size() + 3) + "=", "", 1},
      {"int16/100:AA", "packed list cut off", 0},
      {"int16/100:AAAAA", "packed list cut off", 0},
      {"int16/100:AAAA!AAA", "packed list holds a character outside base64", 0},
      {"int16/100:AAAAAAAAAA!=", "packed list holds a character outside base64", 0},
      {"int16/100:AA=AAAAA", "packed list holds a character outside base64", 0},
      {"1,2,3", "a packed list starts with \"int16/100:\"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with a value in it, so a refusal that clears it shows up, and so does a
    // successful read that appends instead of replacing.
    std::vector<float> out{42.0f};
    std::string error, checkError;
    EXPECT_EQ(UnpackNumbers(c.text, out, error), c.error.empty());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(CheckPackedNumbers(c.text, checkError), c.error.empty()) << "the check alone agrees";
    EXPECT_EQ(checkError, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(out.size(), c.count);
    } else {
      EXPECT_EQ(out, std::vector<float>{42.0f}) << "a refused list leaves the old one";
    }
  }
}

// Builds a sleeping level whose one terrain gives the same heights to its mesh and its collider.
// The heights are spliced in as raw JSON, so a packed text has to bring its own quotes. Blend
// holds six values, one for each point of the 3 x 2 grid.
std::string LevelScene(const std::string& heights) {
  return R"({"objects": [{"name": "Level", "active": false, "children": [{"name": "Terrain", "components": [
    {"class": "MeshFilter", "fields": {"mesh": {"primitive": "terrain", "width": 8, "depth": 4, "columns": 3,
      "rows": 2, "heights": )" + heights + R"(, "blend": ")" + Pack({0, 50, 100, 0, 25, 100}) + R"("}}},
    {"class": "TerrainCollider", "fields": {"width": 8, "depth": 4, "columns": 3, "rows": 2, "heights": )" +
         heights + R"(}}]}]}]})";
}

TEST(PackedTerrain, ADormantTerrainIsMadeWhenItsLevelWakes) {
  // These are the same six heights twice, as decimals and in hundredths; -32768 is the lowest
  // value the packed form can hold.
  const std::vector<float> decimals = {0, 1.5f, -2.25f, 3, 0.01f, -327.68f};
  const std::string packed = "\"" + Pack({0, 150, -225, 300, 1, -32768}) + "\"";
  Engine engine;
  SceneLoadResult r = LoadSceneText(engine, LevelScene(packed), "level.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* ground = engine.FindByPath("/Level/Terrain");
  ASSERT_TRUE(ground);
  // The collider has its heights as soon as the scene is loaded, although the mesh beside it is
  // still waiting.
  EXPECT_EQ(ground->GetComponent<TerrainCollider>()->heights, decimals);
  // The pointer is kept from before the wake, so the checks below can tell a mesh filled in place
  // from one that was swapped for another.
  MeshPtr mesh = ground->GetComponent<MeshFilter>()->sharedMesh;
  ASSERT_TRUE(mesh);
  // A whole frame runs first, to show that stepping the engine does not build meshes for inactive
  // objects.
  engine.Step(1.0 / 60);
  EXPECT_TRUE(mesh->pending()) << "made while its level sleeps";
  EXPECT_TRUE(mesh->positions.empty());

  // No step follows: SetActive itself must have built the mesh by the time it returns.
  r.roots[0]->SetActive(true);
  EXPECT_FALSE(mesh->pending());
  EXPECT_EQ(ground->GetComponent<MeshFilter>()->sharedMesh, mesh) << "filled in place";
  // The reference is built directly from the decimals, without JSON or packing, and its blend is
  // the scene's packed 0, 50, 100, 0, 25, 100 divided by 100.
  MeshPtr eager = MeshPrimitives::Terrain(8, 4, 3, 2, decimals, {0, 0.5f, 1, 0, 0.25f, 1});
  EXPECT_EQ(mesh->positions, eager->positions);
  EXPECT_EQ(mesh->normals, eager->normals);
  EXPECT_EQ(mesh->colors, eager->colors);
  EXPECT_EQ(mesh->submeshes, eager->submeshes);
  EXPECT_EQ(mesh->name, "terrain");
}

// A collider that takes its mesh from the filter beside it, or names its own,
// is handed the made mesh whichever of the two wakes first.
TEST(PackedTerrain, ADormantPropsMeshesAreMadeBeforeTheirCollidersNeedThem) {
  Engine engine;
  // Crate lists its collider ahead of the filter and gives it no mesh, so the collider depends on
  // a filter that comes after it. Wall has no filter at all, so its collider's own mesh has
  // nothing else to get it built.
  SceneLoadResult r = LoadSceneText(engine, R"({"objects": [{"name": "Level", "active": false, "children": [
    {"name": "Crate", "components": [{"class": "MeshCollider"},
      {"class": "MeshFilter", "fields": {"mesh": {"primitive": "box", "size": [1, 2, 3]}}}]},
    {"name": "Wall", "components": [{"class": "MeshCollider", "fields": {"mesh": {"primitive": "box", "size": [4, 2, 1]}}}]}
  ]}]})", "props.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  MeshPtr crate = engine.FindByPath("/Level/Crate")->GetComponent<MeshFilter>()->sharedMesh;
  MeshPtr wall = engine.FindByPath("/Level/Wall")->GetComponent<MeshCollider>()->sharedMesh;
  ASSERT_TRUE(crate && wall);
  EXPECT_TRUE(crate->pending() && wall->pending());
  r.roots[0]->SetActive(true);
  // The crate's collider must end up with the filter's own mesh object, not an equal copy.
  EXPECT_EQ(engine.FindByPath("/Level/Crate")->GetComponent<MeshCollider>()->sharedMesh, crate);
  for (const MeshPtr& m : {crate, wall}) {
    EXPECT_FALSE(m->pending());
    // A box has four vertices on each of its six faces, 24 in all, since corners are not shared
    // between faces with different normals.
    EXPECT_EQ(m->positions.size(), 24u);
    EXPECT_EQ(m->name, "box");
  }
  EXPECT_EQ(crate->bounds.size(), Vector3(1, 2, 3));
  EXPECT_EQ(wall->bounds.size(), Vector3(4, 2, 1));
}

// Roads and composed meshes of a dormant level wait too, and come out as the
// same description loaded from text makes them, after the file is freed.
TEST(PackedTerrain, ADormantLevelsRoadsAndPartsAreMadeWhenItWakes) {
  // Each description is kept as one string that goes both into the scene and, later, to the text
  // loader, so the two results cannot differ through their input.
  const std::string road = R"({"primitive": "strip", "points": [[0, 0, 0], [0, 0.5, 20], [8, 1, 30]], "width": 6,
      "markings": "road", "name": "road"})";
  const std::string man = R"({"primitive": "parts", "name": "man", "parts": [
      {"primitive": "capsule", "color": [0, 0, 1]},
      {"primitive": "sphere", "radius": 0.2, "position": [0, 1.2, 0], "rotation": [0, 30, 0], "color": "#ffcc99"}]})";
  Engine engine;
  SceneLoadResult r = LoadSceneText(engine, R"({"objects": [{"name": "Level", "active": false, "children": [
    {"name": "Road", "components": [{"class": "MeshFilter", "fields": {"mesh": )" + road + R"(}}]},
    {"name": "Man", "components": [{"class": "MeshFilter", "fields": {"mesh": )" + man + R"(}}]}]}]})",
                                    "props.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  const std::pair<const char*, const std::string*> cases[] = {{"/Level/Road", &road}, {"/Level/Man", &man}};
  // Gathered while the level sleeps, since the same objects have to be filled when it wakes.
  std::vector<MeshPtr> meshes;
  for (const auto& [path, text] : cases) {
    MeshPtr m = engine.FindByPath(path)->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(m) << path;
    EXPECT_TRUE(m->pending() && m->positions.empty()) << path;
    meshes.push_back(m);
  }
  r.roots[0]->SetActive(true);
  for (size_t i = 0; i < meshes.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    std::string error;
    // The text loader's result serves as the reference, and the fields are compared exactly,
    // because both ways should do the same arithmetic.
    MeshPtr eager = LoadMeshJson(*cases[i].second, error);
    ASSERT_TRUE(eager) << error;
    const Mesh& m = *meshes[i];
    EXPECT_FALSE(m.pending());
    EXPECT_EQ(m.name, eager->name);
    EXPECT_EQ(m.positions, eager->positions);
    EXPECT_EQ(m.normals, eager->normals);
    EXPECT_EQ(m.colors, eager->colors);
    EXPECT_EQ(m.submeshes, eager->submeshes);
    EXPECT_EQ(m.bounds.min, eager->bounds.min);
    EXPECT_EQ(m.bounds.max, eager->bounds.max);
  }
  EXPECT_EQ(meshes[0]->subMeshCount(), 2) << "the road's paint";
}

// One damaged text reaches both the mesh and the collider, and both faults must be in the message:
// loading goes on past the first bad field to report the rest.
TEST(PackedTerrain, DamagedPackedHeightsRefuseTheSceneWhole) {
  Engine engine;
  SceneLoadResult r = LoadSceneText(engine, LevelScene("\"int16/100:AA\""), "level.json", "");
  EXPECT_FALSE(r.ok);
  // The message leads from the file through the object's path and component to the field, so that
  // a fault can be found in a large scene.
  EXPECT_NE(r.error.find("level.json: Level/Terrain: MeshFilter: field mesh: "), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("\"heights\": packed list cut off"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("TerrainCollider: field heights: packed list cut off"), std::string::npos) << r.error;
  // A refused scene leaves no objects behind in the engine, not even the level above the faulty
  // terrain.
  EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
