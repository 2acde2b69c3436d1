// Level set-up, stage switching per kind, weapon-control catch-up and the
// per-frame body constraints, seen on a scene built in code.
#include <gtest/gtest.h>

#include "MissionWorld.h"

namespace missiontest {
namespace {

// A level with one stage of each kind: on foot, plane, car, tank,
// helicopter, and one that is none of them.
void MixedStages(MissionWorld& w, int level) {
  // Stages are added in play order, and the tests below rely on it: on foot is stage 0, the plane
  // 1, the car 2, the tank 3, the helicopter 4 and the other one 5. The braces hold the stage's
  // position and the last number its heading, so the on-foot stage must end up at x 1, z 2, facing
  // 90 degrees.
  w.AddStage(level, Kind::OnFoot, {1, 0, 2}, 90);
  w.AddStage(level, Kind::Plane, {10, 5, 0}, 0);
  w.AddStage(level, Kind::Car, {20, 0, 0}, 180);
  w.AddStage(level, Kind::Tank, {30, 0, 0}, 0);
  w.AddStage(level, Kind::Helicopter, {40, 0, 0}, 0);
  w.AddStage(level, Kind::Other, {50, 0, 0}, 0);
  w.AddObjective(level, "Reach");
}

// The next stage, the way boarding and landing bring it in.
void NextStage(MissionWorld& w) {
  // The old stage has to be hidden here before SetPlayer runs; the tests that look at the
  // character after a switch count on it.
  w.gm->activePlayer->SetActive(false);
  // The count serves as a zero-based stage index. With two stages, 1 brings in the second, and 2
  // is past the end, where SetPlayer logs "No Player" and keeps the stage it had.
  w.gm->activePlayerCount += 1;
  w.gm->SetPlayer();
}

TEST(MissionSetUp, StoredLevelPicksTheLevelRoot) {
  struct Case {
    const char* what;
    bool stored;
    int value;
    int expected;
    bool faultLogged;
  };
  // Three levels are built, so 0 to 2 are valid. Both 7 and -1 fall outside, load level 0 and log
  // the fault, while an absent key gives level 0 quietly.
  const Case cases[] = {
      {"absent key", false, 0, 0, false},
      {"middle level", true, 1, 1, false},
      {"last level", true, 2, 2, false},
      {"past the last level", true, 7, 0, true},
      {"negative", true, -1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MissionWorld w;
    for (int l = 0; l < 3; ++l) MixedStages(w, l);
    // The key must be in the store before Begin, since that is where the level is chosen.
    if (c.stored) w.store->SetInt("CurrentLevel", c.value);
    w.Begin();
    EXPECT_EQ(w.gm->currentLevel, c.expected);
    // Exactly one level root may be active, so the roots of the levels not chosen are checked too.
    for (int l = 0; l < 3; ++l) EXPECT_EQ(w.levels[static_cast<size_t>(l)]->activeSelf(), l == c.expected) << l;
    EXPECT_EQ(w.gm->activeLevel.get(), w.levels[static_cast<size_t>(c.expected)]);
    EXPECT_EQ(w.gm->activePlayer.get(), w.character);
    EXPECT_EQ(Log::Contains("has no level root"), c.faultLogged);
    // A broken value is put right, so the rest of the mission (unlock, next
    // level) follows the level played; a valid one is left as it was.
    EXPECT_EQ(w.store->GetInt("CurrentLevel"), c.faultLogged ? 0 : (c.stored ? c.value : 0));
  }
}

TEST(MissionSetUp, LevelTwoHoldsWeaponControlsUntilThePickupWritesTheKey) {
  MissionWorld w;
  for (int l = 0; l < 3; ++l) MixedStages(w, l);
  w.store->SetInt("CurrentLevel", 2);
  w.Begin();
  // These frames run with the key still unset, to show that the wait does not end by itself after
  // a while. The rest of the on-foot controls, here the common ones, are not held back.
  w.Frames(3);
  EXPECT_EQ(w.store->GetInt("ActivateWeaponControl"), 0);
  EXPECT_FALSE(w.groups[0]->activeSelf());
  EXPECT_TRUE(w.common->activeSelf());

  w.store->SetInt("ActivateWeaponControl", 1);
  // One frame is enough, because the key is looked at again while frames run and nothing else has
  // to be called.
  w.Frames(1);
  EXPECT_TRUE(w.groups[0]->activeSelf());

  // Only once: hidden again, it stays hidden.
  w.groups[0]->SetActive(false);
  // The key is still 1 during these frames, so the group stays hidden only if the catch-up
  // remembers that it has already been done.
  w.Frames(5);
  EXPECT_FALSE(w.groups[0]->activeSelf());
}

TEST(MissionSetUp, OtherLevelsShowWeaponControlsWithTheFirstOnFootStage) {
  MissionWorld w;
  for (int l = 0; l < 3; ++l) MixedStages(w, l);
  w.store->SetInt("CurrentLevel", 1);
  w.Begin();
  // No frame has been run by the test, so the key is written and the group shown by the set-up
  // itself, without the per-frame catch-up.
  EXPECT_EQ(w.store->GetInt("ActivateWeaponControl"), 1);
  EXPECT_TRUE(w.groups[0]->activeSelf());
  EXPECT_TRUE(w.common->activeSelf());
}

TEST(MissionStages, OnFootStageIsPlacedAndSwitchedAtOnceButComesAlive10msLater) {
  MissionWorld w;
  MixedStages(w, 0);
  // Both cameras start opposite to what an on-foot stage needs, so the checks below can pass only
  // if the switch really sets them.
  w.smooth->SetEnabled(false);
  w.planeCam->SetEnabled(true);
  w.Begin();
  // Same call: placed, camera and controls switched, still inactive.
  EXPECT_FALSE(w.character->activeSelf());
  EXPECT_TRUE(w.gm->IsInvoking("ActiveChar"));
  EXPECT_NEAR(w.character->transform().position().x, 1, 1e-4);
  EXPECT_NEAR(w.character->transform().position().z, 2, 1e-4);
  EXPECT_NEAR(w.character->transform().eulerAngles().y, 90, 1e-2);
  EXPECT_TRUE(w.smooth->enabled());
  EXPECT_FALSE(w.planeCam->enabled());
  EXPECT_FALSE(w.carCam->enabled());
  EXPECT_TRUE(w.groups[0]->activeSelf());
  EXPECT_EQ(MiniMap::CurrentTarget(), w.character);
  w.Frames(1);  // 1/60 s > 0.01 s
  EXPECT_TRUE(w.character->activeSelf());
}

TEST(MissionStages, VehicleStageIsActivePlacedAndSwitchedInTheSameCall) {
  MissionWorld w;
  MixedStages(w, 0);
  w.Begin();
  // Two frames let the delayed activation of the first stage happen. The character is then truly
  // active before the switch, and finding it inactive afterwards means something.
  w.Frames(2);
  NextStage(w);  // plane
  GameObject& plane = *w.gm->activePlayer;
  EXPECT_NE(plane.GetComponent<PlaneController>().get(), nullptr);
  EXPECT_TRUE(plane.activeSelf());
  EXPECT_NEAR(plane.transform().position().x, 10, 1e-4);
  EXPECT_NEAR(plane.transform().position().y, 5, 1e-4);
  EXPECT_FALSE(w.character->activeSelf());
  EXPECT_TRUE(w.planeCam->enabled());
  EXPECT_FALSE(w.smooth->enabled());
  EXPECT_TRUE(w.groups[1]->activeSelf());
  EXPECT_FALSE(w.groups[0]->activeSelf());
  EXPECT_EQ(MiniMap::CurrentTarget(), &plane) << "the mini-map follows the current stage";
}

// Camera behaviours, control groups and what the vehicle cameras follow
// after bringing in each kind, in the stage order foot -> plane -> car ->
// tank -> helicopter -> other.
TEST(MissionStages, CameraAndControlsFollowTheStageKind) {
  struct Expect {
    const char* what;
    bool smooth, plane, car, follow;
    // Indexed like w.groups: 0 on foot, 1 plane, 2 car, 3 tank, 4 helicopter.
    bool groupShown[5];
    bool common;
    const char* followTarget;  // what the tank / helicopter camera aims at
    float followDistance;      // taken from that target's CamStats
  };
  const Expect steps[] = {
      {"on foot", true, false, false, false, {true, false, false, false, false}, true, nullptr, 0},
      {"plane", false, true, false, false, {false, true, false, false, false}, true, nullptr, 0},
      {"car", false, false, true, false, {false, false, true, false, false}, false, nullptr, 0},
      {"tank", false, false, false, true, {false, false, false, true, false}, false, "Tank", 9},
      {"helicopter", false, false, false, true, {false, false, false, false, true}, false, "HeliPivot", 14},
      // None of the kinds: cameras as the helicopter left them, every group
      // hidden, commonControl as it was.
      {"other", false, false, false, true, {false, false, false, false, false}, false, "HeliPivot", 14},
  };
  MissionWorld w;
  MixedStages(w, 0);
  w.Begin();
  // Begin has already brought in stage 0, so NextStage is called from the second step on. No frame
  // is run between steps: cameras, groups and mini-map must be right as soon as SetPlayer returns.
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Expect& e = steps[i];
    SCOPED_TRACE(e.what);
    if (i > 0) NextStage(w);
    EXPECT_EQ(w.smooth->enabled(), e.smooth);
    EXPECT_EQ(w.planeCam->enabled(), e.plane);
    EXPECT_EQ(w.carCam->enabled(), e.car);
    EXPECT_EQ(w.followCam->enabled(), e.follow);
    for (size_t g = 0; g < 5; ++g) EXPECT_EQ(w.groups[g]->activeSelf(), e.groupShown[g]) << g;
    EXPECT_EQ(w.common->activeSelf(), e.common);
    EXPECT_EQ(MiniMap::CurrentTarget(), w.gm->activePlayer.get()) << "the mini-map follows the stage";
    if (e.plane) {
      EXPECT_EQ(w.planeCam->target.get(), &w.gm->activePlayer->transform());
    }
    if (e.followTarget) {
      // An assertion that stops the test, because the lines after it read through the target.
      ASSERT_TRUE(w.followCam->target);
      // rfind with position 0 gives 0 only if the name starts with the expected text, so a name
      // with something added after "Tank" passes as well.
      EXPECT_EQ(w.followCam->target->gameObject().name().rfind(e.followTarget, 0), 0u) << w.followCam->target->gameObject().name();
      EXPECT_FLOAT_EQ(w.followCam->distance, e.followDistance);
    }
    // Calling it again changes nothing a player sees.
    w.gm->SetControls();
    for (size_t g = 0; g < 5; ++g) EXPECT_EQ(w.groups[g]->activeSelf(), e.groupShown[g]) << g;
    EXPECT_EQ(w.common->activeSelf(), e.common);
  }
}

TEST(MissionStages, CarCameraIsAimedAtTheCarStage) {
  MissionWorld w;
  w.AddStage(0, Kind::Car, {4, 0, 4});
  w.AddObjective(0, "Drive");
  w.Begin();
  EXPECT_TRUE(w.carCam->enabled());
  EXPECT_EQ(w.carCam->car.get(), &w.gm->activePlayer->transform());
  EXPECT_FALSE(w.common->activeSelf());
}

TEST(MissionStages, OtherStageKindLeavesCommonControlAsItWas) {
  // Both starting values are needed: with one alone, a switch that forced commonControl to that
  // value would look the same as one that left it alone.
  for (bool commonBefore : {true, false}) {
    SCOPED_TRACE(commonBefore);
    MissionWorld w;
    w.AddStage(0, Kind::Other);
    w.AddObjective(0, "Roll");
    w.common->SetActive(commonBefore);
    // The groups are shown beforehand, so finding them hidden proves that an unknown kind hides
    // them.
    for (GameObject* g : w.groups) g->SetActive(true);
    // Two cameras on at once is a mix that none of the known kinds sets up, so it survives only if
    // the cameras are not touched.
    w.smooth->SetEnabled(true);
    w.planeCam->SetEnabled(true);
    w.carCam->SetEnabled(false);
    w.Begin();
    EXPECT_TRUE(w.gm->activePlayer->activeSelf());
    for (GameObject* g : w.groups) EXPECT_FALSE(g->activeSelf()) << g->name();
    EXPECT_EQ(w.common->activeSelf(), commonBefore);
    EXPECT_TRUE(w.smooth->enabled());
    EXPECT_TRUE(w.planeCam->enabled());
    EXPECT_FALSE(w.carCam->enabled());
  }
}

TEST(MissionStages, PastTheLastStageLogsNoPlayerAndChangesNothing) {
  MissionWorld w;
  w.AddStage(0, Kind::OnFoot);
  w.AddStage(0, Kind::Plane);
  w.AddObjective(0, "Fly");
  w.Begin();
  w.Frames(2);
  NextStage(w);
  GameObject* plane = w.gm->activePlayer.get();
  // The count is set by hand instead of through NextStage, which would hide the plane first. With
  // stages 0 and 1, index 2 is the first one past the end.
  w.gm->activePlayerCount = 2;
  // Cleared so that the count below covers this one call.
  Log::Clear();
  w.gm->SetPlayer();
  EXPECT_EQ(Log::Count("No Player"), 1);
  EXPECT_EQ(w.gm->activePlayer.get(), plane);
  EXPECT_TRUE(w.planeCam->enabled());
  EXPECT_FALSE(w.smooth->enabled());
  EXPECT_TRUE(w.groups[1]->activeSelf());
  EXPECT_TRUE(w.common->activeSelf());
  EXPECT_EQ(w.gm->activePlayerCount, 2);
}

TEST(MissionStages, ConstraintsAreSetEveryFrame) {
  MissionWorld w;
  MixedStages(w, 0);
  w.Begin();
  // 112 freezes rotation and leaves position free. The 126 expected below is 112 + 14, which adds
  // the position bits and so freezes the body whole.
  EXPECT_EQ(w.characterBody->constraints, 112);

  NextStage(w);  // plane: the character is frozen whole, every frame
  for (int i = 0; i < 3; ++i) {
    // Wiping the value before each frame shows that it is written again every time, not just once
    // when the stage changes.
    w.characterBody->constraints = 0;
    w.Frames(1);
    EXPECT_EQ(w.characterBody->constraints, 126) << i;
  }
  NextStage(w);  // car
  w.characterBody->constraints = 0;
  w.Frames(1);
  EXPECT_EQ(w.characterBody->constraints, 126);

  // Leaving the car brings the character back: rotation frozen, position free.
  w.gm->activePlayer->SetActive(false);
  // The stage is swapped by hand here, without SetPlayer and with the count left as it is. That is
  // why SetCamera and SetControls have to be called explicitly; both go by the current
  // activePlayer.
  w.gm->activePlayer = w.character;
  w.character->SetActive(true);
  w.gm->SetCamera();
  w.gm->SetControls();
  w.Frames(1);
  EXPECT_EQ(w.characterBody->constraints, 112);
  EXPECT_TRUE(w.smooth->enabled());
  EXPECT_FALSE(w.carCam->enabled());
}

TEST(MissionStages, DestroyedControllerCountsAsAbsent) {
  MissionWorld w;
  GameObject& plane = w.AddStage(0, Kind::Plane);
  w.AddObjective(0, "Fly");
  w.Begin();
  EXPECT_TRUE(w.groups[1]->activeSelf());
  // Only the controller component goes; the stage object remains the active player. After a frame
  // the stage must count as having no kind, which hides the groups, including the plane's that was
  // shown above.
  Destroy(plane.GetComponent<PlaneController>().Checked());
  w.Frames(1);
  w.gm->SetCamera();
  w.gm->SetControls();
  for (GameObject* g : w.groups) EXPECT_FALSE(g->activeSelf()) << g->name();
  EXPECT_TRUE(w.planeCam->enabled());  // no kind, so the camera stays as it was
}

TEST(MissionStages, ChangeCamTargetTakesTheTargetAndAllFourSettings) {
  MissionWorld w;
  w.AddStage(0, Kind::OnFoot);
  w.AddObjective(0, "Look");
  w.Begin();
  GameObject& target = w.engine.CreateObject("Tower");
  CamStats& stats = target.AddComponent<CamStats>();
  // Four different values, so that two settings copied into each other's place would show.
  stats.distance = 7;
  stats.height = 3.5f;
  stats.rotationDamping = 2;
  stats.heightDamping = 4;
  // Called by its name with a plain Object pointer as argument, so the lookup of the operation and
  // the conversion of the argument are tested too.
  EXPECT_TRUE(w.engine.CallOperation(*w.gm, "ChangeCamTarget", OpArg{static_cast<Object*>(&target)}));
  EXPECT_EQ(w.smooth->target.get(), &target.transform());
  EXPECT_FLOAT_EQ(w.smooth->distance, 7);
  EXPECT_FLOAT_EQ(w.smooth->height, 3.5f);
  EXPECT_FLOAT_EQ(w.smooth->rotationDamping, 2);
  EXPECT_FLOAT_EQ(w.smooth->heightDamping, 4);
}

TEST(MissionStages, PlaneForwardAndDisableShoots) {
  MissionWorld w;
  w.AddStage(0, Kind::OnFoot);
  w.AddObjective(0, "Aim");
  GameObject& fire = w.engine.CreateObject("FireButton");
  GameObject& missile = w.engine.CreateObject("MissileButton");
  // The list is filled before Begin; DisableShoots later hides what it refers to.
  w.gm->disableShoot = {Ref<GameObject>(fire), Ref<GameObject>(missile)};
  w.Begin();
  EXPECT_TRUE(w.engine.CallOperation(*w.gm, "PlaneForward", OpArg{0.75f}));
  EXPECT_FLOAT_EQ(w.gm->forwardInput, 0.75f);
  w.gm->DisableShoots();
  EXPECT_FALSE(fire.activeSelf());
  EXPECT_FALSE(missile.activeSelf());
}

}  // namespace
}  // namespace missiontest
