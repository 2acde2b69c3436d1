// The "GamePlay" scene as shipped: it loads whole, every level root is laid
// out as the mission hub expects, each level starts behind its briefing, the
// first mission is lost when its countdown runs out, and the bot wins the
// first two missions from a fresh store through the player's own controls,
// and the plane mission at the stick.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/Autoplay.h"
#include "app/GamePlayRun.h"
#include "app/BotRoute.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/LevelPlayer.h"
#include "mission/Timer.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Text.h"

namespace {

using namespace eng;
using namespace game;
using apptest::FreshDir;
using apptest::GamePlayRun;

// Levels are addressed by position as well as by name: the tests take root n with GetChild(n) and
// expect it to be called Level n+1, so index 0 is Level1. Reordering the roots in the scene breaks
// this even when all ten are present.
TEST(GamePlayScene, LoadsWholeWithTenLevelRootsLaidOut) {
  GamePlayRun run(FreshDir() / "store.json");
  SceneLoadResult r = run.Load(0);
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* levels = run.Find("Levels");
  ASSERT_NE(levels, nullptr);
  // An ASSERT, since the loop below calls GetChild for indices 0 to 9 and must not run on a
  // shorter list.
  ASSERT_EQ(levels->transform().childCount(), 10);
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("level index " + std::to_string(n));
    GameObject& root = levels->transform().GetChild(n).gameObject();
    EXPECT_EQ(root.name(), "Level" + std::to_string(n + 1));
    EXPECT_FALSE(root.activeSelf()) << "levels wait for the hub to pick one";
    auto stages = root.GetComponent<LevelPlayer>();
    auto objectives = root.GetComponent<LevelObjectives>();
    ASSERT_TRUE(stages);
    ASSERT_TRUE(objectives);
    // Guards the GetChild(1) below, which takes the start positions by their place among the
    // children and not by name.
    ASSERT_GE(root.transform().childCount(), 2);
    ASSERT_FALSE(stages->levelPlayer.empty());
    for (const auto& s : stages->levelPlayer) EXPECT_TRUE(s) << "every stage is set";
    // Extra positions are allowed, missing ones are not: a level with three stages needs at least
    // three children here.
    EXPECT_GE(root.transform().GetChild(1).childCount(), static_cast<int>(stages->levelPlayer.size()))
        << "child 1 holds one position per stage";
    ASSERT_FALSE(objectives->Objectives.empty());
    for (const auto& o : objectives->Objectives) {
      // Stops the test on an empty entry, because the next lines dereference it.
      ASSERT_TRUE(o) << "every chain entry is set";
      EXPECT_FALSE(o->activeSelf()) << o->name() << " waits for its turn";
      EXPECT_TRUE(o->transform().IsChildOf(root.transform())) << o->name() << " belongs to its level";
    }
    EXPECT_GT(objectives->Mission.size(), 20u) << "a briefing that says what to do";
    EXPECT_GT(objectives->MissionTime, 60.0f);
  }
  for (const char* path : {"GameManager", "Main Camera", "player", "Canvas", "Canvas/CommonControl",
                           "Canvas/WeaponControls", "Canvas/PlaneControls", "Canvas/CarControls",
                           "Canvas/MissionDialog", "Canvas/WinDialog", "Canvas/LoseDialog"})
    EXPECT_NE(run.Find(path), nullptr) << path;
}

// Each level starts: only its root is switched on, its first stage comes in
// and the briefing shows its own text with time frozen.
TEST(GamePlayScene, EveryLevelStartsBehindItsBriefing) {
  // Each level gets its own directory and store, so nothing saved while starting one level can
  // change which dialogs the next one shows.
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    GamePlayRun run(FreshDir() / "store.json");
    ASSERT_TRUE(run.Load(level).ok);
    // The hub needs a few frames after the load to choose the level and open the dialogs;
    // everything read below depends on that.
    run.Frames(2);
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    ASSERT_TRUE(gm->activeLevel);
    EXPECT_EQ(gm->activeLevel->name(), "Level" + std::to_string(level + 1));
    // Exactly one root may be on. For level index 3 that is Level4, and the other nine must be
    // off.
    for (int n = 0; n < 10; ++n)
      EXPECT_EQ(run.Find("Levels/Level" + std::to_string(n + 1))->activeSelf(), n == level);
    ASSERT_TRUE(gm->activePlayer);
    EXPECT_TRUE(run.Shown("Canvas/MissionDialog"));
    auto text = run.Find("Canvas/MissionDialog/Box/MissionText")->GetComponent<Text>();
    EXPECT_EQ(text->text, gm->activeLevel->GetComponent<LevelObjectives>()->Mission);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(gm->activeObjective && gm->activeObjective->activeInHierarchy());
    // The on-foot stage comes in a moment of game time later, so only once
    // the briefing lets time run; it stands on its start position.
    EXPECT_EQ(run.Shown("Canvas/StoryDialog"), level == 0) << "the opening story belongs to the first mission";
    // The dialogs are closed in the order story, help, briefing. The story is clicked only where
    // it is shown, on index 0, while the help dialog comes up on all ten because the store is new.
    if (level == 0) run.Click("Canvas/StoryDialog/Box/StoryOkBtn");
    run.Click("Canvas/HelpDialog/Box/HelpOkBtn");
    EXPECT_EQ(Time::timeScale(), 0.0f) << "only the briefing lets time run";
    run.Click("Canvas/MissionDialog/Box/StartBtn");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(gm->activePlayer->activeInHierarchy());
    // Child 0 is the first stage's place. The half metre of tolerance leaves room for the
    // character to settle in the frames run since it appeared.
    const Vector3 start = gm->playerPositions->GetChild(0).position();
    EXPECT_LT((gm->activePlayer->transform().position() - start).magnitude(), 0.5f);
  }
}

TEST(Missions, LevelZeroIsLostWhenItsCountdownRunsOut) {
  GamePlayRun run(FreshDir() / "store.json");
  ASSERT_TRUE(run.Load(0).ok);
  run.Frames(2);
  // The dialogs hold time at 0 until the briefing is closed; after that the
  // player touches nothing.
  run.Click("Canvas/StoryDialog/Box/StoryOkBtn");
  run.Click("Canvas/HelpDialog/Box/HelpOkBtn");
  run.Click("Canvas/MissionDialog/Box/StartBtn");
  auto gm = GameManager::instance;
  ASSERT_TRUE(gm);
  // The time limit is read from the level, so retuning it in the level file needs no change here.
  // The loop below advances a second at a time: with a limit of 300 it ends between 299 and 300,
  // before the countdown is over.
  const float missionTime = gm->activeLevel->GetComponent<LevelObjectives>()->MissionTime;
  while (Time::time() < missionTime - 1) run.Frames(60);
  // The outcome is -1 while the mission runs, 0 once it is lost and 1 once it is won.
  EXPECT_EQ(gm->outcome, -1) << "still running a second before the end";
  EXPECT_FALSE(run.Shown("Canvas/LoseDialog"));
  // Two more seconds carry the clock past the limit wherever in the last second the loop stopped.
  run.Frames(2 * 60);
  EXPECT_EQ(gm->outcome, 0);
  EXPECT_TRUE(run.Shown("Canvas/LoseDialog"));
  EXPECT_FALSE(run.Shown("Canvas/WinDialog"));
  // A loss pays nothing and opens no level.
  EXPECT_EQ(run.store.GetInt("Coins"), 0);
  EXPECT_EQ(run.store.GetInt("UnlockLevels"), 0);
}

// Plays one level with the bot and returns its result line.
std::string BotPlays(GamePlayRun& run, int level) {
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in a
  // function that returns a string.
  EXPECT_TRUE(run.Load(level).ok);
  std::string error;
  EXPECT_TRUE(Autoplay::Attach(run.engine, level, error)) << error;
  // The loop compares this with unscaledTime, because Time::time stands still while a dialog holds
  // the time scale at 0. A bot stuck at a dialog therefore still reaches the limit, and the check
  // after the loop fails instead of the test hanging.
  const double limit = 10 * 60;  // game seconds; every countdown is shorter
  while (!Autoplay::finished() && run.engine.unscaledTime() < limit) run.Frames(30);
  EXPECT_TRUE(Autoplay::finished());
  return Autoplay::resultLine();
}

TEST(Missions, BotWinsTheFirstTwoMissionsFromAFreshStore) {
  // One path for both cases: the second run opens the store the first one saved, so the cases must
  // stay in this order. Its 25000 coins are the 10000 already there plus the 15000 reward.
  const auto storePath = FreshDir() / "store.json";
  struct Case {
    int level;
    int coins, unlocked;
  };
  // Part of one player's progress: the first win pays 10000 and opens level
  // index 1, the second pays 15000 and opens level index 2.
  const Case cases[] = {{0, 10000, 1}, {1, 25000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.level));
    GamePlayRun run(storePath);
    const std::string line = BotPlays(run, c.level);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(line.rfind("won level " + std::to_string(c.level), 0), 0u) << line;
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->outcome, 1);
    EXPECT_TRUE(run.Shown("Canvas/WinDialog"));
    // Stricter than merely beating the countdown: with a limit of 300 seconds the bot must be done
    // before 180.
    EXPECT_LT(Time::time(), 0.6 * gm->activeLevel->GetComponent<LevelObjectives>()->MissionTime)
        << "a fair player wins with time to spare";
    EXPECT_EQ(run.store.GetInt("Coins"), c.coins);
    EXPECT_EQ(run.store.GetInt("UnlockLevels"), c.unlocked);
    EXPECT_NE(line.find("coins " + std::to_string(c.coins)), std::string::npos) << line;
    // Writes the progress out before this run is destroyed, so that the next case can start from
    // it.
    EXPECT_TRUE(run.store.Save());
  }
}

// The plane mission is won after the landing has put the pilot back on
// foot, and the plane camera followed the plane while it flew. (The car's
// coast road is in MissionLevelsTest.)
TEST(Missions, VehicleLevelsAreWonInTheirVehicles) {
  {
    SCOPED_TRACE("plane, level index 5");
    GamePlayRun run(FreshDir() / "store.json");
    ASSERT_TRUE(run.Load(5).ok);
    std::string error;
    ASSERT_TRUE(Autoplay::Attach(run.engine, 5, error)) << error;
    GameObject* plane = run.Find("Levels/Level6/Plane");
    ASSERT_NE(plane, nullptr);
    GameObject* cam = run.Find("Main Camera");
    // The starting values make both checks fail if the plane never flies: highest stays at 0, and
    // nearestCam stays huge because it is updated only above a height of 8.
    float highest = 0, nearestCam = 1e9f;
    while (!Autoplay::finished() && run.engine.unscaledTime() < 600) {
      run.Frames(30);
      // Once the landing has put the plane away it is inactive, and its position no longer counts.
      if (plane->activeInHierarchy()) {
        highest = std::max(highest, plane->transform().position().y);
        if (plane->transform().position().y > 8)
          nearestCam = std::min(nearestCam, (cam->transform().position() - plane->transform().position()).magnitude());
      }
    }
    const std::string line = Autoplay::resultLine();
    EXPECT_EQ(line.rfind("won", 0), 0u) << line;
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    EXPECT_GT(highest, 14.0f) << "the plane took off";
    EXPECT_LT(nearestCam, 20.0f) << "the camera kept up with the plane in the air";
    EXPECT_EQ(gm->activePlayerCount, 2);
    EXPECT_FALSE(plane->activeSelf()) << "the plane is put away after the landing";
    // Find also returns inactive objects, as the level roots show, so a null here means the ring
    // was removed and not just hidden.
    for (const char* ring : {"Levels/Level6/Ring1/Ring", "Levels/Level6/Ring2/Ring", "Levels/Level6/Ring3/Ring"})
      EXPECT_EQ(run.Find(ring), nullptr) << ring << " is flown through and gone";
    EXPECT_FALSE(run.Shown("Levels/Level6/Plane/Wheels")) << "the wheels went up once the plane was boarded";
  }
}

TEST(BotRoute, RefusesBadLinesWithTheirNumber) {
  struct Case {
    // Parse gets "r" as the source name, so an error reads "r:" and the line number. Comment lines
    // count too: the bad aim step after "# fine" is reported as r:2.
    const char* text;
    const char* fragment;
  };
  const Case cases[] = {
      {"goto 1 2 3 4\n", "r:1:"},
      {"# fine\naim sideways\n", "r:2:"},
      {"wait -1\n", "r:1:"},
      {"click\n", "r:1:"},
      {"dance 3\n", "unknown step"},
      {"throttle 1.5\n", "r:1:"},
      {"fly 1 2\n", "r:1:"},
      {"drive 1 2 3 4\n", "r:1:"},
      {"# only a comment\n", "no steps"},
      {"shoot\n", "r:1:"},
      {"shoot Levels/G 0\n", "r:1:"},
      {"goto until Canvas/D\n", "r:1:"},
  };
  for (const Case& c : cases) {
    BotRoute route;
    std::string error;
    EXPECT_FALSE(route.Parse(c.text, "r", error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    // A refused text leaves no steps behind, so half a route can never be played.
    EXPECT_TRUE(route.steps.empty());
  }
  // The same route object is parsed three times. The sizes 5, 5 and 4 show that each Parse
  // replaces the earlier steps instead of adding to them.
  BotRoute route;
  std::string error;
  ASSERT_TRUE(route.Parse("click A/B ifshown\ngoto 3 -4\ngoto Levels/X 0.5\nkill G 12\nend\n", "r", error)) << error;
  ASSERT_EQ(route.steps.size(), 5u);
  EXPECT_TRUE(route.steps[0].optional);
  // The target's form decides the kind: two numbers make a point, the second being z, while a path
  // makes an object. A number after the path goes into value.
  EXPECT_EQ(route.steps[1].kind, BotStep::Kind::GotoPoint);
  EXPECT_FLOAT_EQ(route.steps[1].z, -4);
  EXPECT_EQ(route.steps[2].kind, BotStep::Kind::GotoObject);
  EXPECT_FLOAT_EQ(route.steps[2].value, 0.5f);
  EXPECT_FLOAT_EQ(route.steps[3].value, 12);

  ASSERT_TRUE(route.Parse("drive 4 90\ndrive Levels/Car/Spot\nthrottle 0.5\nfly 1 20 300 8\nfly Levels/Ring 2\n", "r",
                          error))
      << error;
  ASSERT_EQ(route.steps.size(), 5u);
  EXPECT_EQ(route.steps[0].kind, BotStep::Kind::DrivePoint);
  EXPECT_FLOAT_EQ(route.steps[0].z, 90);
  EXPECT_EQ(route.steps[1].kind, BotStep::Kind::DriveObject);
  EXPECT_EQ(route.steps[2].kind, BotStep::Kind::Throttle);
  EXPECT_FLOAT_EQ(route.steps[2].value, 0.5f);
  // A fly point takes three coordinates before its value, so "1 20 300 8" gives y 20 and value 8.
  // That is why "fly 1 2" is refused above.
  EXPECT_EQ(route.steps[3].kind, BotStep::Kind::FlyPoint);
  EXPECT_FLOAT_EQ(route.steps[3].y, 20);
  EXPECT_FLOAT_EQ(route.steps[3].value, 8);
  EXPECT_EQ(route.steps[4].kind, BotStep::Kind::FlyObject);
  EXPECT_EQ(route.steps[4].path, "Levels/Ring");
  EXPECT_FLOAT_EQ(route.steps[4].value, 2);

  ASSERT_TRUE(route.Parse("shoot Levels/G\nshoot Levels/H 30\ngoto Levels/Door 0.5 until Canvas/D\ngoto 1 2 until Canvas/E\n",
                          "r", error))
      << error;
  ASSERT_EQ(route.steps.size(), 4u);
  EXPECT_EQ(route.steps[0].kind, BotStep::Kind::Shoot);
  // Without a number, shoot gets 45; the next step shows that a given number replaces it.
  EXPECT_FLOAT_EQ(route.steps[0].value, 45);
  EXPECT_FLOAT_EQ(route.steps[1].value, 30);
  EXPECT_EQ(route.steps[2].kind, BotStep::Kind::GotoObject);
  EXPECT_EQ(route.steps[2].path, "Levels/Door");
  EXPECT_EQ(route.steps[2].until, "Canvas/D");
  EXPECT_EQ(route.steps[3].kind, BotStep::Kind::GotoPoint);
  // The point has no third number, so value falls back to 1, and the words from "until" on are
  // kept apart from the target.
  EXPECT_FLOAT_EQ(route.steps[3].value, 1);
  EXPECT_EQ(route.steps[3].until, "Canvas/E");
}

// This only parses the route files, without playing them, so a typo in a route shows up quickly
// and with its line number.
TEST(BotRoute, EveryLevelHasARouteThatReads) {
  for (int n = 1; n <= 10; ++n) {
    BotRoute route;
    std::string error;
    EXPECT_TRUE(route.Load(AssetsDir() + "/levels/Level" + std::to_string(n) + ".route", error)) << error;
  }
}

// The game binary as a player runs it: one line with the outcome.
TEST(Missions, GameBinaryAutoplayPrintsTheWin) {
  const auto dir = FreshDir();
  // The fresh store makes the expected 10000 coins exactly one reward. Error output is merged into
  // the same pipe, so a failing run shows its log in the test message.
  const std::string cmd = std::string(GAME_BINARY) + " --headless --level 0 --autoplay --store " +
                          (dir / "store.json").string() + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The output has been read to its end first; closing the pipe earlier could kill a game that is
  // still writing. The result is a wait status, not an exit code, so it needs the WIFEXITED test,
  // and a crash by signal counts as a failure.
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("won level 0 in "), std::string::npos) << out;
  EXPECT_NE(out.find("coins 10000"), std::string::npos) << out;
}

}  // namespace
