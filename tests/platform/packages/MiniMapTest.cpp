// Mini-map markers and blips, headless: which markers show, and where they
// land on the map around the provided target as it moves and turns.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/packages/minimap/MiniMap.h"
#include "platform/packages/minimap/MiniMapMarker.h"

namespace {

using namespace eng;

struct MapWorld {
  MapWorld() {
    map = &engine.CreateObject("MiniMap").AddComponent<MiniMap>();
    map->range = 100;
    map->size = 200;  // 100 px from centre to rim: one pixel per world unit
    target = &engine.CreateObject("Stage");
    MiniMap::SetTargetProvider([this] { return target; });
  }
  ~MapWorld() { MiniMap::SetTargetProvider(nullptr); }
  MiniMapMarker& Marker(const std::string& name, Vector3 at) {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<MiniMapMarker>();
  }
  const MiniMap::Blip* BlipOf(const MiniMapMarker& m) {
    blips = map->Blips();
    auto it = std::find_if(blips.begin(), blips.end(), [&](const MiniMap::Blip& b) { return b.marker == &m; });
    return it == blips.end() ? nullptr : &*it;
  }
  Engine engine;
  MiniMap* map = nullptr;
  GameObject* target = nullptr;
  std::vector<MiniMap::Blip> blips;
};

TEST(MiniMapMarker, HiddenOrInactiveMarkersAreNotShown) {
  MapWorld w;
  MiniMapMarker& m = w.Marker("Briefcase", {10, 0, 0});
  EXPECT_NE(w.BlipOf(m), nullptr);
  m.Hide();
  EXPECT_FALSE(m.shown());
  EXPECT_EQ(w.BlipOf(m), nullptr);
  m.Show();
  EXPECT_NE(w.BlipOf(m), nullptr);
  m.gameObject().SetActive(false);
  EXPECT_EQ(w.BlipOf(m), nullptr);
  m.gameObject().SetActive(true);
  // Show and Hide are reachable by name (buttons, delayed calls).
  EXPECT_TRUE(w.engine.CallOperation(m, "Hide"));
  EXPECT_EQ(w.BlipOf(m), nullptr);
  EXPECT_TRUE(w.engine.CallOperation(m, "Show"));
  EXPECT_NE(w.BlipOf(m), nullptr);
}

TEST(MiniMap, BlipsSitAroundTheTargetTurnedWithItsHeading) {
  struct Case {
    const char* what;
    Vector3 targetAt;
    float yaw;
    Vector3 markerAt;
    Vector2 offset;
    bool pinned;
  };
  const Case cases[] = {
      {"east of the target", {0, 0, 0}, 0, {50, 0, 0}, {50, 0}, false},
      {"ahead of the target", {0, 0, 0}, 0, {0, 0, 30}, {0, 30}, false},
      {"height is ignored", {0, 0, 0}, 0, {0, 80, 30}, {0, 30}, false},
      {"map follows the target", {100, 0, 100}, 0, {110, 0, 90}, {10, -10}, false},
      {"target facing east puts east up", {0, 0, 0}, 90, {50, 0, 0}, {0, 50}, false},
      {"target facing east puts north left", {0, 0, 0}, 90, {0, 0, 40}, {-40, 0}, false},
      {"beyond range is pinned to the rim", {0, 0, 0}, 0, {300, 0, 400}, {60, 80}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapWorld w;
    w.target->transform().SetPosition(c.targetAt);
    w.target->transform().SetRotation(Quaternion::Euler(Vector3{0, c.yaw, 0}));
    MiniMapMarker& m = w.Marker("Blip", c.markerAt);
    const MiniMap::Blip* b = w.BlipOf(m);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->offset.x, c.offset.x, 1e-3);
    EXPECT_NEAR(b->offset.y, c.offset.y, 1e-3);
    EXPECT_EQ(b->pinned, c.pinned);
  }
}

TEST(MiniMap, NorthUpWhenNotTurning) {
  MapWorld w;
  w.map->rotateWithTarget = false;
  w.target->transform().SetRotation(Quaternion::Euler(Vector3{0, 90, 0}));
  MiniMapMarker& m = w.Marker("Blip", {0, 0, 40});
  const MiniMap::Blip* b = w.BlipOf(m);
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->offset.x, 0, 1e-3);
  EXPECT_NEAR(b->offset.y, 40, 1e-3);
}

TEST(MiniMap, FollowsWhateverTheProviderNamesEachTime) {
  MapWorld w;
  MiniMapMarker& m = w.Marker("Blip", {20, 0, 0});
  GameObject& other = w.engine.CreateObject("Plane");
  other.transform().SetPosition({20, 0, 20});
  EXPECT_NEAR(w.BlipOf(m)->offset.x, 20, 1e-3);
  w.target = &other;  // the stage changed
  EXPECT_NEAR(w.BlipOf(m)->offset.x, 0, 1e-3);
  EXPECT_NEAR(w.BlipOf(m)->offset.y, -20, 1e-3);
  // A marker on the target itself is the centre arrow, not a blip.
  MiniMapMarker& own = other.AddComponent<MiniMapMarker>();
  EXPECT_EQ(w.BlipOf(own), nullptr);
}

// A group's marker sits on the piece nearest to the one looking, moves on
// as pieces are done (hidden, detached or inactive) and shows nothing once
// none is left, rather than falling back to the group's own origin.
TEST(MiniMapMarker, AGroupMarkerFollowsItsNearestLivePiece) {
  MapWorld w;
  MiniMapMarker& group = w.Marker("Targets", {0, 0, 0});
  group.followChildren = true;
  auto piece = [&](const char* name, Vector3 at, bool ownMarker) -> GameObject& {
    GameObject& o = w.engine.CreateObject(name, &group.transform());
    o.transform().SetPosition(at);
    if (ownMarker) o.AddComponent<MiniMapMarker>();
    return o;
  };
  GameObject& near = piece("Near", {30, 0, 40}, true);
  GameObject& far = piece("Far", {-50, 5, 70}, false);
  GameObject& farthest = piece("Farthest", {0, 0, 99}, true);
  const MiniMap::Blip* b = w.BlipOf(group);
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->offset.x, 30, 1e-3);
  EXPECT_NEAR(b->offset.y, 40, 1e-3);
  near.GetComponent<MiniMapMarker>()->Hide();  // reported done, removal pending
  ASSERT_NE(b = w.BlipOf(group), nullptr);
  EXPECT_NEAR(b->offset.x, -50, 1e-3);
  EXPECT_NEAR(b->offset.y, 70, 1e-3) << "height is no matter";
  far.transform().SetParent(nullptr, true);  // a wreck leaves its group
  ASSERT_NE(b = w.BlipOf(group), nullptr);
  EXPECT_NEAR(b->offset.y, 99, 1e-3);
  w.target->transform().SetPosition({60, 0, 30});  // nearness is the looker's
  near.GetComponent<MiniMapMarker>()->Show();
  ASSERT_NE(b = w.BlipOf(group), nullptr);
  EXPECT_NEAR(b->offset.x, -30, 1e-3);
  EXPECT_NEAR(b->offset.y, 10, 1e-3);
  near.SetActive(false);
  farthest.SetActive(false);
  EXPECT_EQ(w.BlipOf(group), nullptr) << "no piece left: no blip at the group's origin";
}

// The map walks a list of markers, so the list must follow the scene: a
// marker on an object that was inactive since the load shows once it wakes,
// and a destroyed one leaves.
TEST(MiniMapMarker, MarkersWakingLateOrDestroyedFollowTheMap) {
  MapWorld w;
  GameObject& level = w.engine.CreateObject("Level");
  level.SetActive(false);
  GameObject& spot = w.engine.CreateObject("Spot", &level.transform());
  spot.transform().SetPosition({0, 0, 20});
  MiniMapMarker& late = spot.AddComponent<MiniMapMarker>();
  MiniMapMarker& early = w.Marker("Crate", {5, 0, 0});
  EXPECT_EQ(w.BlipOf(late), nullptr);
  level.SetActive(true);
  ASSERT_NE(w.BlipOf(late), nullptr);
  EXPECT_FLOAT_EQ(w.BlipOf(late)->offset.y, 20);
  w.engine.Destroy(early.gameObject());
  w.engine.Step(1.0 / 60);
  w.blips = w.map->Blips();
  ASSERT_EQ(w.blips.size(), 1u);
  EXPECT_EQ(w.blips[0].marker, &late);
}

TEST(MiniMap, NoTargetNoBlips) {
  MapWorld w;
  w.Marker("Blip", {1, 0, 1});
  MiniMap::SetTargetProvider(nullptr);
  EXPECT_TRUE(w.map->Blips().empty());
  // Providers hand over what a weak handle still holds, as the game does.
  Ref<GameObject> gone = w.engine.CreateObject("Gone");
  MiniMap::SetTargetProvider([gone] { return gone.get(); });
  w.engine.Destroy(gone.Checked());
  w.engine.Step(1.0 / 60);
  EXPECT_EQ(MiniMap::CurrentTarget(), nullptr);
  EXPECT_TRUE(w.map->Blips().empty());
}

}  // namespace
