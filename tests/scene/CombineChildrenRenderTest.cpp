// Merged scenery must look the same as the props it replaces: one frame
// before and one after CombineChildren, compared pixel by pixel (loosely),
// with fewer draw calls after. Needs a display (scripts/with-display.sh);
// skipped without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/CombineChildren.h"
#include "support/Display.h"

using namespace eng;
using namespace game;

namespace {

// Builds a lit scene in a hidden window, draws it, merges the props and draws it again. SetUp
// opens the window and creates the settings, sun and camera, and the test then adds props under
// one parent. Frame advances the engine and returns the pixels with the draw call count, so the
// same routine measures both states. The merge component has to be added between the two Frame
// calls, and nothing else in the scene may change there, or the comparison would measure that
// change too.
class CombineChildrenRender : public ::testing::Test {
 protected:
  // Runs once after the last test of the suite, so the window is not tied to the life of a single
  // fixture or its engine.
  static void TearDownTestSuite() { Window::Close(); }

  void SetUp() override {
    if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
    WindowOptions o;
    o.title = "combine test";
    o.hidden = true;
    o.vsync = false;
    // A skip inside SetUp also keeps the test body from running, so the body can rely on an open
    // window.
    if (!Window::Open(engine, o)) GTEST_SKIP() << "no GL context here";
    GameObject& settings = engine.CreateObject("Settings");
    RenderSettings& rs = settings.AddComponent<RenderSettings>();
    // Blue 0.9 is 229.5 of 255 and red 0.1 is about 26. The sky test in the pixel loop depends on
    // these values, so change them together.
    rs.skyColor = Color(0.1f, 0.2f, 0.9f);
    rs.ambientLight = Color(0.4f, 0.4f, 0.4f);
    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    GameObject& cam = engine.CreateObject("Camera");
    // From z = -9 a 10 degree downward pitch drops about 1.76 over 10 units, so the view axis
    // passes near y = 0.24 at the scenery's z = 1.
    cam.transform().SetPosition({0, 2, -9});
    cam.transform().SetEulerAngles({10, 0, 0});
    cam.AddComponent<Camera>();
  }

  // Each call makes a separate material. Props share one by being given the same pointer, not an
  // equal colour.
  MaterialPtr Mat(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
  }

  void Prop(Transform& parent, MeshPtr mesh, MaterialPtr mat, Vector3 localPos, Vector3 euler) {
    GameObject& go = engine.CreateObject("Prop", &parent);
    go.transform().SetLocalPosition(localPos);
    go.transform().SetLocalEulerAngles(euler);
    go.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    go.AddComponent<MeshRenderer>().sharedMaterials = {std::move(mat)};
  }

  // EXPECT is used because ASSERT needs a function returning void. If the read fails, the caller
  // still gets px and has to check it.
  std::vector<unsigned char> Frame(int& drawCalls) {
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    drawCalls = Renderer::stats().drawCalls;
    std::vector<unsigned char> px;
    EXPECT_TRUE(Window::ReadPixels(px, width, height));
    return px;
  }

  Engine engine;
  int width = 0, height = 0;
};

TEST_F(CombineChildrenRender, MergedSceneryDrawsWhereTheSourcesDid) {
  GameObject& scenery = engine.CreateObject("Scenery");
  // Offset, turn and scale are all non-trivial, so a merge that mixed up world and parent space
  // would visibly move the props.
  scenery.transform().SetPosition({0.5f, 0, 1});
  scenery.transform().SetEulerAngles({0, 25, 0});
  scenery.transform().SetLocalScale({1.2f, 1.2f, 1.2f});
  MaterialPtr red = Mat(Color(0.9f, 0.1f, 0.1f)), green = Mat(Color(0.1f, 0.8f, 0.2f));
  Prop(scenery.transform(), MeshPrimitives::Box({1, 1, 1}), red, {-2, 0, 0}, {0, 10, 0});
  Prop(scenery.transform(), MeshPrimitives::Sphere(0.6f), green, {0, 0.5f, 0}, {0, 0, 0});
  Prop(scenery.transform(), MeshPrimitives::Box({0.5f, 2, 0.5f}), red, {2, 0.5f, 0.5f}, {0, 0, 20});
  Prop(scenery.transform(), MeshPrimitives::Cylinder(0.3f, 1), green, {1, -0.5f, -1}, {30, 0, 0});
  Prop(scenery.transform(), MeshPrimitives::Plane(8, 4, 1), green, {0, -1, 0}, {0, 0, 0});

  int callsBefore = 0, callsAfter = 0;
  const std::vector<unsigned char> before = Frame(callsBefore);
  // The merge itself takes place while the next Frame call steps the engine.
  scenery.AddComponent<CombineChildren>();
  const std::vector<unsigned char> after = Frame(callsAfter);
  // The loop indexes both buffers by the size of the first, so equal sizes are a precondition.
  ASSERT_EQ(before.size(), after.size());
  ASSERT_FALSE(before.empty());

  size_t differing = 0, notSky = 0;
  // Four bytes make a pixel and the fourth is not compared. Writing i + 3 < size avoids the
  // unsigned wraparound that size - 3 would give on a short buffer.
  for (size_t i = 0; i + 3 < before.size(); i += 4) {
    int worst = 0;
    for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(int(before[i + ch]) - int(after[i + ch])));
    if (worst > 24) ++differing;
    // A pixel counts as scenery if its blue is more than 20 away from 230 or its red is above 60.
    if (std::abs(int(after[i + 2]) - 230) > 20 || after[i] > 60) ++notSky;
  }
  const size_t pixels = before.size() / 4;
  // Guards against two frames of bare sky passing as equal. At 640 by 480, more than 6144 pixels
  // must show scenery and fewer than 1536 may differ.
  EXPECT_GT(notSky, pixels / 50) << "the props should fill part of the frame";
  EXPECT_LT(differing, pixels / 200) << differing << " of " << pixels << " pixels changed";
  EXPECT_LT(callsAfter, callsBefore);
  RecordProperty("drawCallsBefore", callsBefore);
  RecordProperty("drawCallsAfter", callsAfter);
}

}  // namespace
