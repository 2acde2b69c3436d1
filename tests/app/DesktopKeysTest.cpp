// Desktop keys on the shipped gameplay scene with the shipped bindings: a key
// presses the on-screen control of its input and nothing else, so where that
// control is hidden the key does nothing, and where it is shown it works.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GamePlayRun.h"
#include "combat/MissileMover.h"
#include "combat/PlayerController.h"
#include "mission/GameManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/scene/SceneLoader.h"

namespace {

using namespace eng;
using namespace game;
using apptest::FreshDir;
using apptest::GamePlayRun;

// Runs a table of key presses against the gameplay scene, each case on its own freshly loaded
// level: an arrange step sets the situation, one simulated key is tapped or held, and a check
// reads the mission state. World gives those steps their lookups and helpers over a run it only
// refers to, so the run must outlive it. The lookups dereference what they find without a test,
// and Car is used only by the cases on level index 3. The bindings are loaded once, ahead of all
// cases.
struct World {
  GamePlayRun& run;
  GameManager& gm() const { return GameManager::instance.Checked(); }
  GameObject& Character() const { return *run.Find("player/PlayerCharacter"); }
  PlayerController& Player() const { return Character().GetComponent<PlayerController>().Checked(); }
  GameObject& Car() const { return *run.Find("Levels/Level4/Car"); }
  size_t Missiles() const { return run.engine.FindObjectsOfType<MissileMover>().size(); }
  void Tap(KeyCode k) {
    Input::SimulateKey(k, true);
    run.Frames(2);
    Input::SimulateKey(k, false);
    run.Frames(2);
  }
  void Hold(KeyCode k, double seconds) {
    Input::SimulateKey(k, true);
    // The run steps at 1/60 s, so 1.5 seconds become 90 frames with the key down; the cast drops
    // any part of a frame.
    run.Frames(static_cast<int>(seconds * 60));
    Input::SimulateKey(k, false);
    run.Frames(2);
  }
  void StandAt(const std::string& path) {
    const Vector3 at = run.Find(path)->transform().position();
    // Only x and z come from the marker; the height is fixed near the ground. The frames that
    // follow let the scene react to the new position before a key is pressed.
    Character().transform().SetPosition({at.x, 0.1f, at.z});
    run.Frames(10);
  }
};

TEST(DesktopKeys, AKeyDoesOnlyWhatTheScreenOffers) {
  std::string error;
  ASSERT_TRUE(InputBindings::Load(AssetsDir() + "/input/bindings.txt", error)) << error;
  struct Case {
    const char* what;
    int level;
    bool bazooka;
    std::function<void(World&)> arrange;  // after the briefing
    KeyCode key;
    double hold;                          // seconds held (0: a tap)
    std::function<void(World&)> check;
  };
  const Case cases[] = {
      {"E 14 m from the car does not board", 3, false, [](World&) {}, KeyCode::E, 0,
       [](World& w) {
         EXPECT_EQ(w.gm().activePlayer.get(), &w.Character());
         EXPECT_EQ(w.gm().objCount, 0);
       }},
      {"E at the car's door boards", 3, false, [](World& w) { w.StandAt("Levels/Level4/CarDoor"); }, KeyCode::E, 0,
       [](World& w) {
         EXPECT_EQ(w.gm().activePlayer.get(), &w.Car());
         EXPECT_EQ(w.gm().objCount, 1);
       }},
      {"E while driving changes nothing", 3, false,
       [](World& w) {
         w.StandAt("Levels/Level4/CarDoor");
         w.Tap(KeyCode::E);
         // Drops what boarding logged, so the search for "No Player" sees only the second press.
         Log::Clear();
       },
       KeyCode::E, 0,
       [](World& w) {
         EXPECT_EQ(w.gm().activePlayer.get(), &w.Car());
         EXPECT_EQ(w.gm().objCount, 1) << "the first checkpoint is still to do";
         EXPECT_FALSE(Log::Contains("No Player"));
       }},
      {"W on foot walks and leaves the parked car", 3, false, [](World&) {}, KeyCode::W, 1.5,
       [](World& w) {
         const Vector3 parked = w.run.Find("Levels/Level4/PlayerPositions/Pos1")->transform().position();
         EXPECT_LT(Vector3::Distance(w.Car().transform().position(), parked), 0.3f);
         // Without this the car check would also pass if W did nothing at all.
         EXPECT_GT(w.Character().transform().position().z, 0.8f) << "the stick took the key";
       }},
      {"Q outside aim mode fires no missile", 0, true, [](World&) {}, KeyCode::Q, 0,
       [](World& w) { EXPECT_EQ(w.Missiles(), 0u); }},
      {"Q in aim mode without the bazooka fires no missile", 0, false, [](World& w) { w.Tap(KeyCode::Tab); },
       KeyCode::Q, 0,
       [](World& w) {
         // Shows that Tab did enter aim mode; otherwise zero missiles would say nothing about the
         // missing bazooka.
         EXPECT_TRUE(w.Player().shootingMode);
         EXPECT_EQ(w.Missiles(), 0u);
       }},
      {"Q in aim mode with the bazooka fires", 0, true,
       [](World& w) {
         w.Tap(KeyCode::Tab);
         w.run.Frames(150);  // past the first missile's cooldown
       },
       KeyCode::Q, 0, [](World& w) { EXPECT_EQ(w.Missiles(), 1u); }},
      {"Space before the rifle pickup fires nothing", 2, false, [](World& w) { w.Tap(KeyCode::Tab); }, KeyCode::Space,
       0.5,
       [](World& w) {
         EXPECT_FALSE(w.Player().shootingMode) << "no aim button to press either";
         EXPECT_FALSE(w.Player().groundShooting);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GamePlayRun run(FreshDir() / "store.json");
    // Written before Load, so the scene already finds the upgrade in the store when it starts.
    if (c.bazooka) run.store.SetInt("BazookaUpgraded", 1);
    ASSERT_TRUE(run.Load(c.level).ok);
    run.StartMission();
    World w{run};
    c.arrange(w);
    if (c.hold > 0) w.Hold(c.key, c.hold);
    else w.Tap(c.key);
    c.check(w);
    // The next run resets only VirtualInput, so key state is cleared here to keep it out of the
    // following case.
    Input::ResetAll();
  }
  InputBindings::Clear();
}

}  // namespace
