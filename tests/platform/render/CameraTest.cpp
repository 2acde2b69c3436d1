// Screen projection without a window (Screen size only), the main-camera
// choice, and asset identity of materials and meshes from scene values.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Screen.h"
#include "RenderTestObjects.h"

using namespace eng;

namespace {
// Each test gets a new engine and sets the static screen size again, because the expected pixels
// follow from 1280 by 720. The tests create cameras through the helper and step the engine once
// before they ask for projections or the main camera.
struct CameraFixture : ::testing::Test {
  CameraFixture() {
    Log::SetEcho(false);
    Screen::SetSize(1280, 720);
  }
  Engine engine;
  Camera& MakeCamera(const char* name, Vector3 pos, Vector3 euler, float depth = 0) {
    return render_test::MakeCamera(engine, name, pos, euler, depth);
  }
};
}  // namespace

TEST_F(CameraFixture, KnownPointsLandOnExpectedPixels) {
  Camera& cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  engine.Step(1.0 / 60);
  // Straight ahead: the centre. Up at the edge of the 60 degree field: the top.
  Vector3 s = cam.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(s.x, 640, 1);
  EXPECT_NEAR(s.y, 360, 1);
  // z comes back as the distance ahead of the camera in world units, not as a normalised depth.
  EXPECT_NEAR(s.z, 10, 1e-4);
  // Half the field is 30 degrees, so at depth 10 the view reaches 10 * tan(30) = 5.77 up. Screen y
  // grows upwards, hence 720 and not 0.
  s = cam.WorldToScreenPoint({0, 10 * std::tan(30 * Mathf::Deg2Rad), 10});
  EXPECT_NEAR(s.y, 720, 1);
  // +x is right on screen (left-handed axes).
  s = cam.WorldToScreenPoint({10 * std::tan(30 * Mathf::Deg2Rad) * 1280.0f / 720.0f, 0, 10});
  // The half width is the half height times the aspect: 5.77 * 1280 / 720 = 10.26, which lands on
  // the right edge.
  EXPECT_NEAR(s.x, 1280, 1);
}

TEST_F(CameraFixture, ScreenToWorldRoundTripsForTurnedCamera) {
  Camera& cam = MakeCamera("Cam", {3, 4, -7}, {20, 35, 0});
  engine.Step(1.0 / 60);
  const Vector3 points[] = {{0, 0, 0}, {5, 1, 3}, {-4, 6, 12}, {10, -2, 1}};
  for (const Vector3& p : points) {
    const Vector3 s = cam.WorldToScreenPoint(p);
    // An assert, since the way back below relies on s.z as the depth of a point in front of the
    // camera.
    ASSERT_GT(s.z, 0) << p.ToString();
    const Vector3 back = cam.ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-3f);
    const Ray r = cam.ScreenPointToRay(s);
    // Measured from the ray's own origin, so the check holds wherever along the line of sight the
    // ray starts.
    const Vector3 toP = (p - r.origin).normalized();
    EXPECT_NEAR(Vector3::Dot(toP, r.direction), 1.0f, 1e-4f);
  }
}

TEST_F(CameraFixture, MainIsLiveCameraWithHighestDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& a = MakeCamera("A", {}, {}, 0);
  Camera& b = MakeCamera("B", {}, {}, 5);
  Camera& c = MakeCamera("C", {}, {}, 5);
  engine.Step(1.0 / 60);
  EXPECT_EQ(Camera::main(), &b);  // tie with C: first created
  // Disabling, and deactivating the object below, must show in main() at once: no step runs in
  // between.
  b.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &c);
  c.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), &a);
  engine.Destroy(a.gameObject());
  // The destroyed camera is looked for only after a step. B and C still exist here, but being
  // switched off they must not be chosen.
  engine.Step(1.0 / 60);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderAssets, MaterialsAndMeshesByIdentity) {
  Log::SetEcho(false);
  const AssetRegistry::Loader* mat = AssetRegistry::Find("Material");
  const AssetRegistry::Loader* mesh = AssetRegistry::Find("Mesh");
  ASSERT_TRUE(mat && mesh);
  std::string err;
  auto red1 = (*mat)("\"Red\"", err);
  auto red2 = (*mat)("\"Red\"", err);
  ASSERT_TRUE(red1) << err;
  // Compares pointers, so both loads must give the same object, not merely equal ones.
  EXPECT_EQ(red1, red2);
  EXPECT_EQ(std::static_pointer_cast<Material>(red1)->name, "Red");
  auto inl1 = (*mat)(R"({"color":[0,1,0,0.5],"transparent":true,"pattern":"checker"})", err);
  auto inl2 = (*mat)(R"({"pattern":"checker", "transparent":true, "color":[0,1,0,0.5]})", err);
  ASSERT_TRUE(inl1) << err;
  EXPECT_EQ(inl1, inl2);  // same description, key order aside
  auto m = std::static_pointer_cast<Material>(inl1);
  EXPECT_TRUE(m->transparent);
  EXPECT_EQ(m->pattern, Material::Pattern::Checker);
  EXPECT_FLOAT_EQ(m->color.a, 0.5f);
  EXPECT_NE(inl1, (*mat)(R"({"color":[0,1,0,1]})", err));

  auto b1 = (*mesh)(R"({"primitive":"box","size":[2,1,4]})", err);
  ASSERT_TRUE(b1) << err;
  EXPECT_EQ(b1, (*mesh)(R"({"size":[2,1,4],"primitive":"box"})", err));
  EXPECT_EQ(std::static_pointer_cast<Mesh>(b1)->bounds.size(), Vector3(2, 1, 4));

  struct Bad { const char* kind; const char* json; const char* error; };
  const Bad bad[] = {{"Material", "\"NoSuchMaterial\"", "no shared material"},
                     {"Material", R"({"colour":[1,0,0]})", "unknown key"},
                     {"Material", R"({"pattern":"zigzag"})", "pattern"},
                     {"Mesh", R"({"primitive":"teapot"})", "unknown primitive"},
                     {"Mesh", R"({"primitive":"sphere","segments":100000})", "segments"},
                     {"Mesh", "[1,2", "not valid JSON"}};
  for (const Bad& b : bad) {
    // A fresh string per row, so a message left by an earlier row cannot satisfy the search below.
    std::string e;
    EXPECT_FALSE((*AssetRegistry::Find(b.kind))(b.json, e)) << b.json;
    EXPECT_NE(e.find(b.error), std::string::npos) << e;
  }
}
