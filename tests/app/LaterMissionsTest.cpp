// Missions 5 to 9 as shipped, played through the player's own controls: the
// bot wins each with a quarter of its countdown left, meeting every objective
// after the boarding from the vehicle the mission is about; the ring flight
// is lost on the land, the sea and the rocks; the finale's plane opens only
// after a paid repair, its kills count for nothing and its landing ends the
// game with the plane put away a second later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GamePlayRun.h"
#include "combat/EnemyController.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/Timer.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "ui/UIManager1.h"

namespace {

using namespace eng;
using namespace game;
using apptest::FreshDir;
using apptest::GamePlayRun;

const char* KindName(StageKind k) {
  switch (k) {
    case StageKind::OnFoot: return "on foot";
    case StageKind::Plane: return "plane";
    case StageKind::Car: return "car";
    case StageKind::Tank: return "tank";
    case StageKind::Helicopter: return "helicopter";
    default: return "other";
  }
}

struct MissionCase {
  int level;
  int coinsBefore;  // what a player who won the levels before holds
  int coinsAfter;
  // The stage the player was in as each objective of the chain was met.
  std::vector<StageKind> metFrom;
};

TEST(LaterMissions, BotWinsEachWithAQuarterOfTheCountdownLeftFromItsVehicle) {
  using K = StageKind;
  const MissionCase cases[] = {
      {5, 50000, 70000, {K::OnFoot, K::Plane, K::Plane, K::Plane, K::Plane}},
      {6, 70000, 90000, {K::OnFoot, K::Tank, K::Tank, K::Tank, K::Tank}},
      {7, 90000, 115000, {K::OnFoot, K::Helicopter, K::Helicopter, K::Helicopter, K::Helicopter, K::Helicopter}},
      {8, 115000, 140000, {K::OnFoot, K::Car, K::OnFoot, K::OnFoot, K::OnFoot, K::Helicopter}},
      // The repair takes 100000 of the 140000 held on reaching the finale.
      {9, 140000, 75000, {K::OnFoot, K::OnFoot, K::Plane, K::Plane, K::Plane}},
  };
  for (const MissionCase& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.level));
    GamePlayRun run(FreshDir() / "store.json");
    run.store.SetInt("Coins", c.coinsBefore);
    run.store.SetInt("UnlockLevels", c.level);
    run.store.SetInt("BazookaUpgraded", 1);
    ASSERT_TRUE(run.Load(c.level).ok);
    std::string error;
    ASSERT_TRUE(Autoplay::Attach(run.engine, c.level, error)) << error;
    std::vector<std::string> met;
    int seen = 0;
    StageKind before = StageKind::OnFoot;
    double chainDoneAt = -1, planeAwayAt = -1;
    GameObject* plane = run.Find("Levels/Level" + std::to_string(c.level + 1) + "/Plane");
    while (!Autoplay::finished() && run.engine.unscaledTime() < 600) {
      run.Frames(1);
      auto gm = GameManager::instance;
      if (!gm) continue;
      for (; seen < gm->objCount; ++seen) met.push_back(KindName(before));
      if (chainDoneAt < 0 && gm->objCount >= gm->objectiveLength()) chainDoneAt = Time::time();
      if (plane && planeAwayAt < 0 && chainDoneAt >= 0 && !plane->activeSelf()) planeAwayAt = Time::time();
      if (gm->activePlayer) before = GameManager::KindOf(*gm->activePlayer);
    }
    // The finale's plane is put away a moment after the win.
    for (int i = 0; plane && i < 120 && planeAwayAt < 0; ++i) {
      run.Frames(1);
      if (!plane->activeSelf()) planeAwayAt = Time::time();
    }
    const std::string line = Autoplay::resultLine();
    EXPECT_EQ(line.rfind("won level " + std::to_string(c.level), 0), 0u) << line;
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    std::vector<std::string> want;
    for (StageKind k : c.metFrom) want.push_back(KindName(k));
    EXPECT_EQ(met, want) << "each objective met from the stage the mission puts the player in";
    const float missionTime = gm->activeLevel->GetComponent<LevelObjectives>()->MissionTime;
    EXPECT_GE(gm->GetComponent<Timer>()->timeLeft, 0.25f * missionTime) << "a quarter of the countdown is left";
    EXPECT_EQ(run.store.GetInt("Coins"), c.coinsAfter);
    EXPECT_FALSE(run.store.hasUnsavedChanges()) << "the win is on disk";
    EXPECT_EQ(run.Shown("Canvas/WinDialog/Box/NextLevelBtn"), c.level != 9) << "the last level has no next one";
    if (c.level == 9) {
      ASSERT_GE(planeAwayAt, 0) << "the landed plane is put away";
      EXPECT_NEAR(planeAwayAt - chainDoneAt, 1.0, 0.1) << "a second after the landing completes the chain";
    }
  }
}

// The rings lie over the sea between rocks, off the coast: a plane that
// meets the land beside the runway, the water or a rock under power is lost.
TEST(LaterMissions, RingFlightIsLostOnTheLandTheSeaAndTheRocks) {
  struct Case {
    const char* what;
    const char* aim;  // "X Y Z" the plane is flown into
  };
  const Case cases[] = {
      {"the grass beside the runway", "45 -6 150"},
      {"the sea", "8 -6 300"},
      {"a sea stack", "-8 12 240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GamePlayRun run(FreshDir() / "store.json");
    ASSERT_TRUE(run.Load(5).ok);
    std::string error;
    const std::string route = std::string("click Canvas/HelpDialog/Box/HelpOkBtn ifshown\n"
                                          "click Canvas/MissionDialog/Box/StartBtn\n"
                                          "goto Levels/Level6/BoardPlane 0.5\n"
                                          "click Canvas/VehicleButtons/GetInVehicle\n"
                                          "throttle 1\n"
                                          "fly ") +
                              c.aim + " 1\nend\n";
    ASSERT_TRUE(Autoplay::AttachRoute(run.engine, 5, route, error)) << error;
    while (!Autoplay::finished() && run.engine.unscaledTime() < 120) run.Frames(10);
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->outcome, 0) << Autoplay::resultLine();
    EXPECT_EQ(gm->lossCause, LossCause::Crashed);
    EXPECT_FALSE(run.Find("Levels/Level6/Plane")->activeSelf()) << "the plane is gone in the blast";
    EXPECT_TRUE(run.Shown("Canvas/LoseDialog"));
    EXPECT_EQ(gm->objCount, 1) << "no ring was taken on the way";
  }
}

// The tank battle's gun pits and enemy tanks turn after the player's tank
// and fire shells at it once it is within their reach, and not before.
TEST(LaterMissions, TankBattleGunsFireAtTheTankInReach) {
  GamePlayRun run(FreshDir() / "store.json");
  ASSERT_TRUE(run.Load(6).ok);
  run.StartMission();
  GameObject& tank = *run.Find("Levels/Level7/Tank");
  auto shellsFlying = [&] {
    std::vector<Vector3> headings;
    run.engine.ForEachObject([&](GameObject& o) {
      if (o.name() == "EnemyShell(Clone)" && o.activeInHierarchy()) headings.push_back(o.transform().forward());
    });
    return headings;
  };
  // Both groups of guns out early, with the tank still at the depot.
  for (const char* group : {"Levels/Level7/DestroyGunPits", "Levels/Level7/DestroyArmour"})
    run.Find(group)->SetActive(true);
  for (int i = 0; i < 4 * 60; ++i) {
    run.Frames(1);
    ASSERT_TRUE(shellsFlying().empty()) << "the depot is out of every gun's reach";
  }
  for (const char* gun : {"Levels/Level7/DestroyGunPits/GunPit1", "Levels/Level7/DestroyArmour/EnemyTank1"}) {
    SCOPED_TRACE(gun);
    GameObject& at = *run.Find(gun);
    for (const char* group : {"Levels/Level7/DestroyGunPits", "Levels/Level7/DestroyArmour"})
      run.Find(group)->SetActive(run.Find(group) == &at.transform().parent()->gameObject());
    const Vector3 p = at.transform().position();
    tank.transform().SetPosition({p.x + 20, 0.6f, p.z - 30});
    std::vector<Vector3> headings;
    for (int i = 0; i < 4 * 60; ++i) {
      run.Frames(1);
      for (const Vector3& h : shellsFlying()) headings.push_back(h);
    }
    ASSERT_FALSE(headings.empty()) << "shells in the air";
    Vector3 toTank = tank.transform().position() - p;
    toTank.y = 0;
    toTank = toTank.normalized();
    bool aimed = false;
    for (const Vector3& h : headings) aimed = aimed || Vector3::Dot(h, toTank) > 0.97f;
    EXPECT_TRUE(aimed) << "a shell heads for the tank";
    at.transform().parent()->gameObject().SetActive(false);
    run.Frames(4 * 60);
  }
}

// The finale with its enemies out of the way, the player put at the door.
struct Finale {
  explicit Finale(int coins) : run(FreshDir() / "store.json") {
    run.store.SetInt("Coins", coins);
    EXPECT_TRUE(run.Load(9).ok);
    for (const char* threats : {"Levels/Level10/Patrols", "Levels/Level10/AirfieldGuards"})
      run.Find(threats)->SetActive(false);
    run.StartMission();
    StandAt("Levels/Level10/ReachAirfield/Gate");
    EXPECT_EQ(GameManager::instance->objCount, 1) << "at the airfield";
  }
  GameObject& Character() { return *run.Find("player/PlayerCharacter"); }
  void StandAt(const Vector3& at) {
    Character().transform().SetPosition({at.x, 0.3f, at.z});
    run.Frames(6);
  }
  void StandAt(const char* path) { StandAt(run.Find(path)->transform().position()); }
  void AtTheDoor() { StandAt("Levels/Level10/BoardPlane"); }
  void AwayFromTheDoor() { StandAt(run.Find("Levels/Level10/BoardPlane")->transform().position() + Vector3{-6, 0, 0}); }
  void Seconds(double s) {
    const double end = Time::time() + s;
    while (Time::time() < end) run.Frames(1);
  }
  int StoredCoins() const {
    Store onDisk(run.store.path());
    return onDisk.GetInt("Coins");
  }
  UIManager1& ui() { return *GameManager::instance->GetComponent<UIManager1>(); }

  GamePlayRun run;
};

TEST(LaterMissions, FinalePlaneOpensOnlyAfterAPaidRepair) {
  struct Case {
    int coins;
    bool paid;
    double closesAfter;  // seconds from the press
    int coinsAfter;
  };
  const Case cases[] = {{99999, false, 2.0, 99999}, {100000, true, 4.0, 0}};
  const char* dialog = "Canvas/RepairDialog";
  const char* getIn = "Canvas/VehicleButtons/GetInVehicle";
  for (const Case& c : cases) {
    SCOPED_TRACE("coins " + std::to_string(c.coins));
    Finale f(c.coins);
    f.AtTheDoor();
    EXPECT_TRUE(f.run.Shown(dialog)) << "the door offers the repair";
    EXPECT_FALSE(f.run.Shown(getIn)) << "a damaged plane cannot be boarded";
    f.run.Click("Canvas/RepairDialog/Box/RepairBtn");
    const double pressed = Time::time() - 3 * apptest::kFrame;
    EXPECT_EQ(f.run.Shown("Canvas/RepairDialog/Box/CantRepairText"), !c.paid);
    EXPECT_EQ(f.run.Shown("Canvas/RepairDialog/Box/RepairBtn"), !c.paid) << "paying hides the buttons";
    EXPECT_EQ(f.run.store.GetInt("Coins"), c.coinsAfter);
    EXPECT_EQ(f.StoredCoins(), c.coinsAfter) << "the payment is on disk at once";
    f.Seconds(pressed + c.closesAfter - 0.1 - Time::time());
    EXPECT_TRUE(f.run.Shown(dialog)) << "still open just before it closes";
    f.Seconds(0.2);
    EXPECT_FALSE(f.run.Shown(dialog)) << "closed " << c.closesAfter << " s after the press";
    EXPECT_EQ(f.ui().repaired, c.paid);
    EXPECT_FALSE(f.run.Shown(getIn)) << "standing in the door as the work ends opens nothing";
    f.AwayFromTheDoor();
    f.AtTheDoor();
    EXPECT_EQ(f.run.Shown(getIn), c.paid) << "coming up to the door again";
    EXPECT_EQ(f.run.Shown(dialog), !c.paid) << "an unpaid plane offers the repair again";
    if (c.paid) {
      f.run.Click(getIn);
      EXPECT_EQ(GameManager::KindOf(*GameManager::instance->activePlayer), StageKind::Plane);
      EXPECT_EQ(GameManager::instance->objCount, 2) << "boarding completes its objective";
    }
    EXPECT_EQ(f.run.store.GetInt("Coins"), c.coinsAfter);
  }
}

// In both helicopter missions the on-screen SIGHT button looks through the
// camera under the helicopter's nose and CHASE goes back to the follow camera.
TEST(LaterMissions, HelicopterSightButtonsSwitchTheView) {
  for (int level : {7, 8}) {
    SCOPED_TRACE("level index " + std::to_string(level));
    GamePlayRun run(FreshDir() / "store.json");
    ASSERT_TRUE(run.Load(level).ok);
    run.StartMission();
    const std::string root = "Levels/Level" + std::to_string(level + 1);
    GameObject& heli = *run.Find(root + "/Helicopter");
    // Into the helicopter through its own door (on the rescue, as if the
    // car had been driven already).
    if (level == 8) GameManager::instance->activePlayerCount = 1;
    GameObject& character = *run.Find("player/PlayerCharacter");
    const Vector3 door = run.Find(root + "/BoardHeli")->transform().position();
    run.Find(root + "/BoardHeli")->SetActive(true);
    character.transform().SetPosition({door.x, 0.3f, door.z});
    run.Frames(6);
    run.Click("Canvas/VehicleButtons/GetInVehicle");
    ASSERT_EQ(GameManager::instance->activePlayer.get(), &heli);
    Camera* gunCam = heli.transform().Find("GunCam")->gameObject().GetComponent<Camera>().get();
    Camera* chase = run.Find("Main Camera")->GetComponent<Camera>().get();
    EXPECT_EQ(Camera::main(), chase);
    run.Click("Canvas/HeliControls/SightViewBtn");
    EXPECT_EQ(Camera::main(), gunCam);
    run.Click("Canvas/HeliControls/ChaseViewBtn");
    EXPECT_EQ(Camera::main(), chase);
  }
}

TEST(LaterMissions, FinaleKillsCompleteNothing) {
  GamePlayRun run(FreshDir() / "store.json");
  ASSERT_TRUE(run.Load(9).ok);
  run.StartMission();
  auto gm = GameManager::instance;
  ASSERT_TRUE(gm);
  GameObject* gate = gm->activeObjective.get();
  ASSERT_NE(gate, nullptr);
  for (const char* path : {"Levels/Level10/Patrols/Patrol1", "Levels/Level10/Patrols/Patrol2"})
    run.Find(path)->GetComponent<EnemyController>()->ReduceEnemyHealth(1000);
  run.Frames(5 * 60);
  EXPECT_EQ(run.Find("Levels/Level10/Patrols")->transform().childCount(), 0) << "the dead are removed";
  EXPECT_EQ(gm->objCount, 0) << "the whole group is dead and nothing is complete";
  EXPECT_EQ(gm->activeObjective.get(), gate);
  EXPECT_TRUE(gate->activeInHierarchy());
  EXPECT_EQ(gm->outcome, -1);
}

// A whole career from a fresh store, as `game --career` plays it: ten wins in
// order through the win dialog's next-level button, the bazooka bought on
// level index 4 and the repair on index 9 through their dialogs' buttons.
// Each level's line comes with its progress already on disk.
TEST(Career, TenLevelsFromAFreshStoreWithTheEconomysBalances) {
  const auto path = FreshDir() / "store.json";
  GamePlayRun run(path);
  ASSERT_TRUE(run.Load(0).ok);
  struct Line {
    std::string text;
    int coins, unlocked;
  };
  std::vector<Line> lines;
  std::string error;
  ASSERT_TRUE(Autoplay::AttachCareer(
      run.engine,
      [&](const std::string& text) {
        Store onDisk(path.string());
        lines.push_back({text, onDisk.GetInt("Coins"), onDisk.GetInt("UnlockLevels")});
      },
      error))
      << error;
  int lowestOnTheLast = 1 << 30;
  while (!Autoplay::finished() && run.engine.unscaledTime() < 3600) {
    run.Frames(1);
    if (GameManager::instance && GameManager::instance->currentLevel == 9)
      lowestOnTheLast = std::min(lowestOnTheLast, run.store.GetInt("Coins"));
  }
  ASSERT_TRUE(Autoplay::finished());
  EXPECT_TRUE(Autoplay::won()) << Autoplay::resultLine();
  EXPECT_EQ(Autoplay::resultLine(), "career: ten levels won, final balance 75000");
  // 60000 after index 3; the bazooka's 30000 on index 4; 140000 on reaching
  // index 9, 40000 once the plane is repaired and 75000 after the last win.
  const int coins[] = {10000, 25000, 40000, 60000, 50000, 70000, 90000, 115000, 140000, 75000};
  ASSERT_EQ(lines.size(), 10u);
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    const Line& l = lines[static_cast<size_t>(level)];
    EXPECT_EQ(l.text.rfind("won level " + std::to_string(level) + " in ", 0), 0u) << l.text;
    EXPECT_NE(l.text.find(", coins " + std::to_string(coins[level])), std::string::npos) << l.text;
    EXPECT_EQ(l.coins, coins[level]) << "the balance on disk as the line is printed";
    EXPECT_EQ(l.unlocked, std::min(level + 1, 9));
  }
  EXPECT_EQ(lowestOnTheLast, 40000) << "the repair on the last level";
  EXPECT_EQ(run.store.GetInt("BazookaUpgraded"), 1);
}

}  // namespace
