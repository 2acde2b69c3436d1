// Drawing read back loosely from the frame: what a player would see of small
// fixtures. Needs a display (scripts/with-display.sh provides Xvfb with
// Mesa's software renderer); without one these tests skip.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputModule.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "RenderTestObjects.h"
#include "support/Display.h"

using namespace eng;

namespace {

const Color kSky(0.1f, 0.2f, 0.9f, 1.0f);

struct Rgb {
  int r, g, b;
};

class RenderPixels : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { Window::Close(); }

  void SetUp() override {
    Log::SetEcho(false);
    if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
    WindowOptions o;
    o.title = "render test";
    o.hidden = true;
    o.vsync = false;
    if (!Window::Open(engine, o)) GTEST_SKIP() << "no GL context here";
    GameObject& settings = engine.CreateObject("Settings");
    RenderSettings& rs = settings.AddComponent<RenderSettings>();
    rs.skyColor = kSky;
    rs.ambientLight = Color(0.4f, 0.4f, 0.4f);
    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    camera = &MakeCamera("Camera", {0, 1, -5}, {0, 0, 0});
  }

  Camera& MakeCamera(const char* name, Vector3 pos, Vector3 euler, float depth = 0) {
    return render_test::MakeCamera(engine, name, pos, euler, depth);
  }

  MeshRenderer& MakeBox(const char* name, Vector3 pos, Color color, bool transparent = false,
                        Vector3 size = {1, 1, 1}) {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetPosition(pos);
    go.AddComponent<MeshFilter>().sharedMesh = MeshPrimitives::Box(size);
    auto mat = std::make_shared<Material>();
    mat->color = color;
    mat->transparent = transparent;
    MeshRenderer& r = go.AddComponent<MeshRenderer>();
    r.sharedMaterials = {mat};
    return r;
  }

  void Frame() {
    engine.Step(1.0 / 60);
    ASSERT_TRUE(Window::ReadPixels(pixels, width, height));
  }

  // A roof over a checkered ground, the sun straight down, so the roof's
  // shadow lies right under it; seen from above and behind.
  void RoofOverCheckeredGround() {
    Light::main()->transform().SetEulerAngles({90, 0, 0});
    camera->transform().SetPosition({0, 6, -10});
    camera->transform().SetEulerAngles({25, 0, 0});
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<MeshFilter>().sharedMesh = MeshPrimitives::Plane(200, 200, 4);
    std::string err;
    ground.AddComponent<MeshRenderer>().sharedMaterials = {FindSharedMaterial("Checker", &err)};
    ASSERT_TRUE(ground.GetComponent<MeshRenderer>()->sharedMaterial()) << err;
    MakeBox("Roof", {0, 3, 0}, Color(0.9f, 0.6f, 0.2f), false, {4, 0.3f, 4});
  }

  // The ground under the roof clearly darker than in the sun beside it (same
  // checker cell parity at both spots, so only the shadow differs).
  bool RoofShadowShows(Vector3 sunlit = {6.5f, 0, 0.5f}) const {
    auto luma = [](Rgb p) { return p.r + p.g + p.b; };
    const float H = static_cast<float>(Screen::height()), Wd = static_cast<float>(Screen::width());
    const Vector3 shadowed = camera->WorldToScreenPoint({0.5f, 0, 0.5f});
    const Vector3 lit = camera->WorldToScreenPoint(sunlit);
    const Rgb inShadow = At(shadowed.x / Wd, 1 - shadowed.y / H), inSun = At(lit.x / Wd, 1 - lit.y / H);
    return luma(inShadow) * 10 < luma(inSun) * 7;
  }

  Rgb At(float fx, float fy) const {  // fractions of the frame, from top-left
    const int x = std::clamp(static_cast<int>(fx * static_cast<float>(width)), 0, width - 1);
    const int y = std::clamp(static_cast<int>(fy * static_cast<float>(height)), 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  static bool IsSky(Rgb p) {
    return std::abs(p.r - 26) < 12 && std::abs(p.g - 51) < 12 && std::abs(p.b - 230) < 12;
  }
  static bool IsRed(Rgb p) { return p.r > 90 && p.g < 50 && p.b < 50; }

  Engine engine;
  Camera* camera = nullptr;
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;
};

}  // namespace

TEST_F(RenderPixels, RedBoxAheadColoursTheCentreOnTheSky) {
  MakeBox("Box", {0, 1, 0}, Color::red());
  Frame();
  Window::SaveScreenshot("render_redbox.png");
  EXPECT_TRUE(IsRed(At(0.5f, 0.5f)));
  EXPECT_TRUE(IsSky(At(0.05f, 0.05f)));
  EXPECT_TRUE(IsSky(At(0.95f, 0.5f)));
}

TEST_F(RenderPixels, BoxMovedToPlusXAppearsOnTheRight) {
  MakeBox("Box", {2, 1, 0}, Color::red());
  Frame();
  EXPECT_TRUE(IsSky(At(0.5f, 0.5f)));
  const Vector3 s = camera->WorldToScreenPoint({2, 1, 0});
  EXPECT_GT(s.x, Screen::width() * 0.5f);
  // The projected centre (origin bottom-left) is where the red shows.
  EXPECT_TRUE(IsRed(At(s.x / static_cast<float>(Screen::width()), 1.0f - s.y / static_cast<float>(Screen::height()))));
}

TEST_F(RenderPixels, DisabledRendererOrInactiveObjectDrawsNothing) {
  MeshRenderer& r = MakeBox("Box", {0, 1, 0}, Color::red());
  r.SetEnabled(false);
  Frame();
  EXPECT_TRUE(IsSky(At(0.5f, 0.5f)));
  r.SetEnabled(true);
  r.gameObject().SetActive(false);
  Frame();
  EXPECT_TRUE(IsSky(At(0.5f, 0.5f)));
  r.gameObject().SetActive(true);
  Frame();
  EXPECT_TRUE(IsRed(At(0.5f, 0.5f)));
}

TEST_F(RenderPixels, CameraWithHigherDepthTakesOver) {
  MakeBox("Box", {0, 1, 0}, Color::red());
  Camera& other = MakeCamera("Other", {0, 1, -5}, {0, 180, 0}, 1);  // looks away
  Frame();
  EXPECT_TRUE(IsSky(At(0.5f, 0.5f)));
  other.SetEnabled(false);
  Frame();
  EXPECT_TRUE(IsRed(At(0.5f, 0.5f)));
}

TEST_F(RenderPixels, TransparentBoxBlendsOverOpaque) {
  MakeBox("Back", {0, 1, 2}, Color::red(), false, {3, 3, 0.5f});
  MakeBox("Glass", {0, 1, 0}, Color(0, 1, 0, 0.5f), true);
  Frame();
  Window::SaveScreenshot("render_transparent.png");
  const Rgb c = At(0.5f, 0.5f);
  EXPECT_GT(c.r, 30);  // red shows through
  EXPECT_GT(c.g, 30);  // tinted by the glass
  EXPECT_LT(c.b, 60);
  // Beside the glass only the opaque red remains.
  EXPECT_TRUE(IsRed(At(0.5f - 0.08f, 0.5f)));
}

TEST_F(RenderPixels, OverlayTextAndSpritesDrawInTheirRects) {
  const int id = Renderer::AddOverlay(0, [] {
    Draw2D::Text("Mission $100 \xE2\x82\xAC \xF0\x9F\x98\x80", 100, 100, 500, 60, 40, Color::white(), 0);
    Draw2D::Sprite("circle", 900, 100, 100, 100, Color(1, 1, 0, 1));
  });
  Frame();
  Renderer::RemoveOverlay(id);
  Window::SaveScreenshot("render_overlay.png");
  auto bright = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb p = At((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                         (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
        n += (p.r > 200 && p.g > 200) ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(bright(100, 100, 600, 160), 300);  // glyphs drawn in the text box
  EXPECT_EQ(bright(100, 200, 600, 260), 0);    // nothing below it
  EXPECT_GT(bright(940, 140, 960, 160), 390);  // circle centre filled
  EXPECT_EQ(bright(900, 100, 905, 105), 0);    // circle corner empty
  const Vector2 size = Draw2D::MeasureText("Mission", 40);
  EXPECT_GT(size.x, 100);
  EXPECT_GT(size.y, 30);
}

// Quads of different shapes are drawn in runs of one shape each; the runs
// must still stack in the order they were asked for, each over the last.
TEST_F(RenderPixels, OverlayShapesStackInTheOrderDrawn) {
  const int id = Renderer::AddOverlay(0, [] {
    Draw2D::Rect(100, 100, 200, 200, Color(1, 0, 0, 1));
    Draw2D::Sprite("circle", 100, 100, 200, 200, Color(0, 1, 0, 1));
    Draw2D::Rect(200, 200, 200, 200, Color(0, 0, 1, 1));
    Draw2D::Sprite("rounded", 350, 350, 100, 100, Color(1, 1, 1, 1));
  });
  Frame();
  Renderer::RemoveOverlay(id);
  auto px = [&](int x, int y) {
    return At((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
              (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
  };
  const struct {
    int x, y;
    Rgb want;
    const char* what;
  } cases[] = {
      {104, 104, {255, 0, 0}, "the first rect, in the circle's empty corner"},
      {160, 160, {0, 255, 0}, "the circle over the first rect"},
      {230, 230, {0, 0, 255}, "the second rect over the circle"},
      {380, 380, {255, 255, 255}, "the rounded panel over the second rect"},
  };
  for (const auto& c : cases) {
    const Rgb p = px(c.x, c.y);
    EXPECT_TRUE(std::abs(p.r - c.want.r) < 8 && std::abs(p.g - c.want.g) < 8 && std::abs(p.b - c.want.b) < 8)
        << c.what << ": got " << p.r << "," << p.g << "," << p.b;
  }
}

TEST_F(RenderPixels, SunCastsShadowsAndFogHidesTheDistance) {
  RenderSettings* rs = RenderSettings::current();
  ASSERT_TRUE(rs);
  rs->fog = true;
  rs->fogColor = Color(0.8f, 0.8f, 0.8f);
  rs->fogStart = 20;
  rs->fogEnd = 60;
  RoofOverCheckeredGround();
  MakeBox("Near", {-4, 1, 2}, Color::red());
  MakeBox("Far", {4, 1, 90}, Color::red(), false, {6, 6, 6});
  Frame();
  Window::SaveScreenshot("render_scene.png");
  EXPECT_TRUE(RoofShadowShows());
  const float H = static_cast<float>(Screen::height()), Wd = static_cast<float>(Screen::width());
  // The far red box is mostly fog; the near one is plainly red.
  const Vector3 far = camera->WorldToScreenPoint({4, 1, 87});
  const Vector3 near = camera->WorldToScreenPoint({-4, 1, 1.5f});
  const Rgb farPx = At(far.x / Wd, 1 - far.y / H), nearPx = At(near.x / Wd, 1 - near.y / H);
  EXPECT_TRUE(IsRed(nearPx));
  EXPECT_GT(farPx.g, 150);
  EXPECT_GT(farPx.b, 150);
}

// Casters are matched with what is seen: a roof out of view still shades the
// ground in view, and a box whose shadow falls out of view is left out of
// the shadow map.
TEST_F(RenderPixels, ShadowsOfCastersOutOfViewShowOnlyWhereSeen) {
  RoofOverCheckeredGround();
  camera->transform().SetPosition({0, 2, -6});
  camera->transform().SetEulerAngles({20, 0, 0});
  Frame();
  ASSERT_GT(camera->WorldToScreenPoint({0, 2.85f, -2}).y, static_cast<float>(Screen::height()))
      << "the roof is above the view";
  EXPECT_TRUE(RoofShadowShows({-5.5f, 0, 0.5f}));
  const int casting = Renderer::stats().shadowTriangles;
  EXPECT_GT(casting, 0);
  MakeBox("Aside", {-30, 1, 0}, Color::red());
  Frame();
  EXPECT_EQ(Renderer::stats().shadowTriangles, casting) << "its shadow falls where nothing is seen";
}

// A terrain block where one of its two images shows alone reads that image
// only; it must look as the blend does at that end. The blended sample sits
// in the far corner of the one block, out of view.
TEST_F(RenderPixels, TerrainWhereOneImageShowsAloneLooksAsTheBlendThere) {
  camera->transform().SetPosition({0, 5, -1});
  camera->transform().SetEulerAngles({60, 0, 0});
  GameObject& ground = engine.CreateObject("Terrain");
  ground.transform().SetPosition({-20, 0, 0});
  MeshRenderer& r = ground.AddComponent<MeshRenderer>();
  std::string err;
  r.sharedMaterials = {LoadMaterialJson(R"({"color":[1,1,1,1],"texture":"grass","texture2":"sand"})", err)};
  ASSERT_TRUE(r.sharedMaterial()) << err;
  constexpr int kSide = 9;  // one block of cells
  const std::vector<float> heights(kSide * kSide, 0.0f);
  MeshFilter& filter = ground.AddComponent<MeshFilter>();
  auto draw = [&](float blend, bool farCornerBlends) {
    std::vector<float> b(kSide * kSide, blend);
    if (farCornerBlends) b.back() = 0.5f;
    filter.sharedMesh = MeshPrimitives::Terrain(40, 40, kSide, kSide, heights, b);
    Frame();
    return pixels;
  };
  auto largestDifference = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
  };
  std::vector<unsigned char> first;
  for (float blend : {0.0f, 1.0f}) {
    const std::vector<unsigned char> lone = draw(blend, false), mixed = draw(blend, true);
    EXPECT_LE(largestDifference(lone, mixed), 2) << "blend " << blend;
    if (blend == 0) first = lone;
    else EXPECT_GT(largestDifference(first, lone), 40) << "the two images differ";
  }
}

// A block whose triangles show the first image alone, the second alone and a
// blend, all in view: drawn in runs by image it must look as the same mesh
// drawn whole with the blend everywhere (no bounds per piece, so no runs).
TEST_F(RenderPixels, TerrainDrawnInRunsByImageLooksAsTheWholeBlend) {
  camera->transform().SetPosition({0, 14, -12});
  camera->transform().SetEulerAngles({50, 0, 0});
  GameObject& ground = engine.CreateObject("Terrain");
  MeshRenderer& r = ground.AddComponent<MeshRenderer>();
  std::string err;
  r.sharedMaterials = {LoadMaterialJson(R"({"color":[1,1,1,1],"texture":"grass","texture2":"sand"})", err)};
  ASSERT_TRUE(r.sharedMaterial()) << err;
  constexpr int kSide = 9;
  std::vector<float> blend(kSide * kSide, 1.0f);
  for (int row = 0; row < kSide; ++row)
    for (int col = 0; col < kSide; ++col) {
      float& b = blend[static_cast<size_t>(row * kSide + col)];
      if (col >= 6) b = 0.0f;
      else if (col >= 3) b = row % 2 ? 0.3f : 0.0f;
    }
  const MeshPtr pieces = MeshPrimitives::Terrain(24, 24, kSide, kSide, std::vector<float>(kSide * kSide, 0.0f), blend);
  ASSERT_EQ(pieces->submeshBounds.size(), 1u);
  const MeshPtr whole = std::make_shared<Mesh>(*pieces);
  whole->submeshBounds.clear();
  ground.transform().SetPosition({-12, 0, -12});
  MeshFilter& filter = ground.AddComponent<MeshFilter>();
  filter.sharedMesh = whole;
  Frame();
  const std::vector<unsigned char> reference = pixels;
  filter.sharedMesh = pieces;
  Frame();
  int most = 0;
  size_t groundPixels = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    most = std::max(most, std::abs(pixels[i] - reference[i]));
    groundPixels += i % 4 == 0 && !IsSky({pixels[i], pixels[i + 1], pixels[i + 2]});
  }
  EXPECT_LE(most, 2);
  EXPECT_GT(groundPixels * 4, pixels.size() / 4) << "the block fills much of the view";
}

// A phone can take the GL context away with everything in it; the next frame
// must look as before: meshes, the checker pattern, the shadow map, the glyph
// atlas and the frame target all built again in the new context.
TEST_F(RenderPixels, ALostContextIsRebuiltAndTheFrameLooksTheSame) {
  engine.Module<InputModule>();  // hands SDL's reset event to the window
  RoofOverCheckeredGround();
  const int id = Renderer::AddOverlay(0, [] { Draw2D::Text("Mission", 100, 100, 500, 60, 40, Color::white(), 0); });
  Frame();
  const std::vector<unsigned char> before = pixels;
  ASSERT_TRUE(RoofShadowShows()) << "the fixture casts a shadow to lose";

  Window::SimulateContextLoss();
  Frame();  // the reset is handled in this frame's input phase, before drawing
  Frame();
  Renderer::RemoveOverlay(id);
  ASSERT_EQ(pixels.size(), before.size());
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int d = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(before[i]));
    sum += d;
    if (d > 8) ++off;
  }
  EXPECT_LT(sum / static_cast<double>(pixels.size()), 0.5);
  EXPECT_LT(static_cast<double>(off) / static_cast<double>(pixels.size()), 0.005);
  EXPECT_TRUE(Log::Contains("the GL context was lost"));
}

// The gradient sky: haze at the horizon, the sky colour overhead.
TEST_F(RenderPixels, GradientSkyRunsFromHazeUpToTheSkyColour) {
  RenderSettings* rs = RenderSettings::current();
  rs->gradientSky = true;
  rs->skyColor = Color(0.1f, 0.2f, 0.9f);
  rs->fogColor = Color(0.85f, 0.85f, 0.85f);
  camera->transform().SetEulerAngles({-25, 0, 0});  // looking up a little
  Frame();
  Window::SaveScreenshot("render_sky.png");
  const Vector3 horizon = camera->WorldToScreenPoint(camera->transform().position() + Vector3(0, 0.02f, 10));
  const Rgb low = At(0.5f, 1 - horizon.y / static_cast<float>(Screen::height()) - 0.01f), high = At(0.5f, 0.02f);
  EXPECT_GT(low.r, 170) << "haze at the horizon";
  EXPECT_LT(high.r, low.r - 60) << "bluer higher up";
  EXPECT_GT(high.b, high.r + 60);
}

// A surface with an image shows detail up close where a plain colour is flat.
TEST_F(RenderPixels, ImagesGiveSurfacesDetailAndWaterMoves) {
  camera->transform().SetPosition({0, 1.6f, -4});
  camera->transform().SetEulerAngles({35, 0, 0});
  GameObject& ground = engine.CreateObject("Ground");
  ground.AddComponent<MeshFilter>().sharedMesh = MeshPrimitives::Plane(40, 40, 1);
  MeshRenderer& r = ground.AddComponent<MeshRenderer>();
  auto spread = [&] {  // luminance range over a patch below the centre
    int lo = 999, hi = 0;
    for (float y = 0.6f; y < 0.8f; y += 0.01f)
      for (float x = 0.4f; x < 0.6f; x += 0.01f) {
        const Rgb p = At(x, y);
        lo = std::min(lo, p.r + p.g + p.b);
        hi = std::max(hi, p.r + p.g + p.b);
      }
    return hi - lo;
  };
  std::string err;
  r.sharedMaterials = {LoadMaterialJson(R"({"color":[0.4,0.6,0.3,1]})", err)};
  Frame();
  const int plain = spread();
  for (const char* name : {"Grass", "Sand", "Asphalt", "Brick", "Concrete", "Metal"}) {
    r.sharedMaterials = {FindSharedMaterial(name, &err)};
    ASSERT_TRUE(r.sharedMaterial()) << err;
    Frame();
    EXPECT_GT(spread(), plain + 30) << name;
  }
  r.sharedMaterials = {FindSharedMaterial("Water", &err)};
  Frame();
  const std::vector<unsigned char> before = pixels;
  for (int i = 0; i < 60; ++i) engine.Step(1.0 / 60);
  Frame();
  long changed = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) changed += std::abs(pixels[i + 2] - before[i + 2]) > 6 ? 1 : 0;
  EXPECT_GT(changed, static_cast<long>(pixels.size() / 4 / 20)) << "ripples drift";
}

// Draws are grouped by material and mesh and unchanged state is not set
// again: boxes sharing one mesh, their materials interleaved and then swapped
// between frames, must each still show their own colour.
TEST_F(RenderPixels, InterleavedMaterialsOnOneMeshKeepTheirOwnColours) {
  const MeshPtr box = MeshPrimitives::Box({0.8f, 0.8f, 0.8f});
  auto red = std::make_shared<Material>(), green = std::make_shared<Material>();
  red->color = Color::red();
  green->color = Color::green();
  std::vector<MeshRenderer*> boxes;
  const float xs[] = {-1.8f, -0.6f, 0.6f, 1.8f};
  for (float x : xs) {
    GameObject& go = engine.CreateObject("Box");
    go.transform().SetPosition({x, 1, 0});
    go.AddComponent<MeshFilter>().sharedMesh = box;
    boxes.push_back(&go.AddComponent<MeshRenderer>());
  }
  auto isGreen = [](Rgb p) { return p.g > 90 && p.r < 50 && p.b < 50; };
  for (int swap = 0; swap < 2; ++swap) {
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->sharedMaterials = {(i + swap) % 2 ? green : red};
    Frame();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Vector3 sp = camera->WorldToScreenPoint({xs[i], 1, 0});
      const Rgb p = At(sp.x / static_cast<float>(Screen::width()), 1 - sp.y / static_cast<float>(Screen::height()));
      EXPECT_TRUE((i + swap) % 2 ? isGreen(p) : IsRed(p)) << "box " << i << " frame " << swap;
    }
  }
}

// Copies of one mesh in one material go out as one instanced draw: each copy
// must still stand in its own place with its own size, and a copy switched
// off between frames must leave its place empty without moving the others.
TEST_F(RenderPixels, RepeatedMeshDrawsEveryCopyInItsPlace) {
  camera->transform().SetPosition({0, 1, -8});
  const MeshPtr box = MeshPrimitives::Box({0.6f, 0.6f, 0.6f});
  auto red = std::make_shared<Material>();
  red->color = Color::red();
  std::vector<GameObject*> copies;
  std::vector<Vector3> places;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      GameObject& go = engine.CreateObject("Copy");
      places.push_back({static_cast<float>(col - 1) * 2.0f, static_cast<float>(row), 0});
      go.transform().SetPosition(places.back());
      go.AddComponent<MeshFilter>().sharedMesh = box;
      go.AddComponent<MeshRenderer>().sharedMaterials = {red};
      copies.push_back(&go);
    }
  copies[4]->transform().SetLocalScale({1, 2.5f, 1});  // the middle one tall
  auto at = [&](Vector3 world) {
    const Vector3 sp = camera->WorldToScreenPoint(world);
    return At(sp.x / static_cast<float>(Screen::width()), 1 - sp.y / static_cast<float>(Screen::height()));
  };
  Frame();
  EXPECT_LE(Renderer::stats().drawCalls, 2) << "one draw for the view, one for the shadow map";
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_TRUE(IsRed(at(places[i]))) << "copy " << i;
    EXPECT_TRUE(IsSky(at(places[i] + Vector3(1, 0, 0)))) << "gap right of copy " << i;
  }
  EXPECT_TRUE(IsRed(at(places[4] + Vector3(0, 0.6f, 0)))) << "the tall copy reaches up";
  EXPECT_FALSE(IsRed(at(places[3] + Vector3(0, 0.6f, 0)))) << "its neighbours do not";

  copies[4]->SetActive(false);
  Frame();
  EXPECT_TRUE(IsSky(at(places[4])));
  for (size_t i = 0; i < places.size(); ++i)
    if (i != 4) {
      EXPECT_TRUE(IsRed(at(places[i]))) << "copy " << i << " after one left";
    }
}
