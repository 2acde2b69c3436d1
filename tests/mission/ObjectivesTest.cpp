// The objective chain: direct completions, group completions through the
// delayed check, cleared entries, the win after the last objective and the
// one-time hand-over of the outcome.
#include <gtest/gtest.h>

#include "MissionWorld.h"

namespace missiontest {
namespace {

// One on-foot stage and a chain "Reach", "Enemies" (a group of three), "Land".
struct Chain {
  explicit Chain(int levelCount = 3, int level = 0) : w(levelCount) {
    w.AddStage(level, Kind::OnFoot);
    reach = &w.AddObjective(level, "Reach", true);
    enemies = &w.AddObjective(level, "Enemies", true);
    for (int i = 0; i < 3; ++i) {
      GameObject& t = w.engine.CreateObject("Soldier" + std::to_string(i), &enemies->transform());
      t.AddComponent<MiniMapMarker>();
      soldiers.push_back(&t);
    }
    land = &w.AddObjective(level, "Land", true);
    w.store->SetInt("CurrentLevel", level);
    w.Begin();
  }
  void Complete() {
    w.gm->updateOnce = true;
    w.gm->UpdateObjective();
  }
  // A kill as enemies report it: the report, then the soldier goes 2 s later.
  void Kill(int i) {
    w.gm->updateSubObjective(soldiers[static_cast<size_t>(i)]);
    Destroy(*soldiers[static_cast<size_t>(i)], 2.0f);
  }
  // A car hit as car damage reports it: the report, and it leaves its group at once.
  void Wreck(int i) {
    w.gm->updateSubObjective(soldiers[static_cast<size_t>(i)]);
    soldiers[static_cast<size_t>(i)]->transform().SetParent(nullptr);
  }
  MissionWorld w;
  GameObject* reach = nullptr;
  GameObject* enemies = nullptr;
  GameObject* land = nullptr;
  std::vector<GameObject*> soldiers;
};

bool MarkerShown(GameObject& o) { return o.GetComponent<MiniMapMarker>()->visible; }

TEST(ObjectiveChain, StartActivatesTheFirstObjective) {
  Chain c;
  EXPECT_EQ(c.w.gm->objectiveLength(), 3);
  EXPECT_EQ(c.w.gm->objCount, 0);
  EXPECT_EQ(c.w.gm->activeObjective.get(), c.reach);
  EXPECT_TRUE(c.reach->activeSelf());
  EXPECT_FALSE(c.enemies->activeSelf());
}

TEST(ObjectiveChain, DirectCompletionMovesOnInTheSameCall) {
  Chain c;
  c.Complete();
  EXPECT_FALSE(c.w.gm->updateOnce);
  EXPECT_FALSE(c.reach->activeSelf());
  EXPECT_FALSE(MarkerShown(*c.reach));
  EXPECT_TRUE(c.enemies->activeSelf());
  EXPECT_EQ(c.w.gm->activeObjective.get(), c.enemies);
  EXPECT_EQ(c.w.gm->objCount, 1);
}

TEST(ObjectiveChain, WithoutPermissionNothingChanges) {
  Chain c;
  c.w.gm->updateOnce = false;
  c.w.gm->UpdateObjective();
  EXPECT_EQ(c.w.gm->objCount, 0);
  EXPECT_TRUE(c.reach->activeSelf());
  EXPECT_TRUE(MarkerShown(*c.reach));
}

TEST(ObjectiveChain, LastObjectiveWinsHalfASecondLater) {
  Chain c;
  c.Complete();
  c.w.gm->levelObj[1] = nullptr;  // as a group check clears its entry
  c.Complete();
  c.Complete();
  EXPECT_FALSE(c.land->activeSelf());
  EXPECT_EQ(c.w.gm->activeObjective.get(), c.land);
  EXPECT_TRUE(c.w.outcomes.empty());
  c.w.Seconds(0.45);
  EXPECT_TRUE(c.w.outcomes.empty());
  c.w.Seconds(0.1);
  ASSERT_EQ(c.w.outcomes.size(), 1u);
  EXPECT_TRUE(c.w.outcomes[0]);
  EXPECT_EQ(c.w.gm->outcome, 1);
}

TEST(ObjectiveChain, ClearedEntriesAheadCountAsDone) {
  {
    SCOPED_TRACE("skips to the next present entry");
    Chain c;
    c.w.gm->levelObj[1] = nullptr;
    c.Complete();
    EXPECT_EQ(c.w.gm->objCount, 2);
    EXPECT_EQ(c.w.gm->activeObjective.get(), c.land);
    EXPECT_TRUE(c.land->activeSelf());
    EXPECT_FALSE(c.enemies->activeSelf());
  }
  {
    SCOPED_TRACE("none left: the win is scheduled");
    Chain c;
    c.w.gm->levelObj[1] = nullptr;
    c.w.gm->levelObj[2] = nullptr;
    c.Complete();
    EXPECT_GE(c.w.gm->objCount, 3);
    EXPECT_TRUE(c.w.gm->IsInvoking("WinDelay"));
    c.w.Seconds(0.55);
    ASSERT_EQ(c.w.outcomes.size(), 1u);
    EXPECT_TRUE(c.w.outcomes[0]);
  }
}

TEST(ObjectiveChain, KillsASecondApartGiveOneCheckThreeSecondsAfterTheLast) {
  // Targets that leave the group at once: an early check would already find
  // it empty, so only the rescheduling keeps the completion this late.
  Chain c;
  c.Complete();  // the group is now the current objective
  const double first = c.w.engine.time();
  c.Wreck(0);
  EXPECT_FALSE(MarkerShown(*c.soldiers[0]));
  c.w.Seconds(1);
  c.Wreck(1);
  c.w.Seconds(1);
  c.Wreck(2);
  const double last = c.w.engine.time();
  EXPECT_NEAR(last - first, 2, 0.05);
  EXPECT_EQ(c.enemies->transform().childCount(), 0);
  c.w.Seconds(2.9);
  EXPECT_EQ(c.w.gm->objCount, 1) << "no check before 3 s after the last report";
  EXPECT_TRUE(c.enemies->activeSelf());
  c.w.Seconds(0.15);
  EXPECT_EQ(c.w.gm->objCount, 2);
  EXPECT_FALSE(c.enemies->activeSelf());
  EXPECT_FALSE(MarkerShown(*c.enemies));
  EXPECT_TRUE(c.land->activeSelf());
  EXPECT_EQ(c.w.gm->levelObj[1].get(), nullptr) << "entries named like the group are cleared";
  EXPECT_FALSE(c.w.gm->IsInvoking("CheckEnemyDead"));
}

TEST(ObjectiveChain, KilledSoldiersLeaveTheGroupBeforeTheCheck) {
  Chain c;
  c.Complete();
  for (int i = 0; i < 3; ++i) {
    c.Kill(i);
    c.w.Seconds(1);
  }
  c.w.Seconds(2.1);
  EXPECT_EQ(c.w.gm->objCount, 2);
  EXPECT_TRUE(c.land->activeSelf());
}

TEST(ObjectiveChain, CheckWithTargetsLeftCompletesNothing) {
  Chain c;
  c.Complete();
  c.Kill(0);
  c.w.Seconds(3.1);
  EXPECT_EQ(c.w.gm->objCount, 1);
  EXPECT_TRUE(c.enemies->activeSelf());
  EXPECT_NE(c.w.gm->levelObj[1].get(), nullptr);
  EXPECT_FALSE(c.w.gm->IsInvoking("CheckEnemyDead"));
  // The next kills schedule the next check.
  c.Kill(1);
  c.Kill(2);
  EXPECT_TRUE(c.w.gm->IsInvoking("CheckEnemyDead"));
  c.w.Seconds(3.1);
  EXPECT_EQ(c.w.gm->objCount, 2);
  EXPECT_TRUE(c.land->activeSelf());
}

TEST(ObjectiveChain, OnlyTheLastReportedGroupIsTested) {
  Chain c;
  c.Complete();
  // A stray target from elsewhere reported last: its group still has members.
  GameObject& other = c.w.engine.CreateObject("Convoy");
  GameObject& truck = c.w.engine.CreateObject("Truck", &other.transform());
  c.w.engine.CreateObject("Truck2", &other.transform());
  for (int i = 0; i < 3; ++i) c.Kill(i);
  c.w.gm->updateSubObjective(truck);
  c.w.Seconds(3.2);
  EXPECT_EQ(c.enemies->transform().childCount(), 0);
  EXPECT_EQ(c.w.gm->objCount, 1);
}

TEST(ObjectiveChain, LevelNineIgnoresGroupReports) {
  Chain c(10, 9);
  ASSERT_EQ(c.w.gm->currentLevel, 9);
  c.Complete();
  c.w.gm->updateSubObjective(c.soldiers[0]);
  EXPECT_TRUE(MarkerShown(*c.soldiers[0]));
  EXPECT_FALSE(c.w.gm->IsInvoking("CheckEnemyDead"));
  for (GameObject* s : c.soldiers) c.w.engine.Destroy(*s);
  c.w.Seconds(3.5);
  EXPECT_EQ(c.w.gm->objCount, 1);
  EXPECT_TRUE(c.enemies->activeSelf());
}

TEST(MissionEnd, LossDuringPendingWinDecides) {
  Chain c;
  c.Complete();
  c.w.gm->levelObj[1] = nullptr;
  c.Complete();
  c.Complete();  // won-pending
  ASSERT_TRUE(c.w.gm->IsInvoking("WinDelay"));
  c.w.Seconds(0.2);
  c.w.gm->LoseDelay();
  c.w.Seconds(1);
  EXPECT_EQ(c.w.outcomes, std::vector<bool>{false});
  EXPECT_EQ(c.w.gm->outcome, 0);
}

TEST(MissionEnd, AnExtraCompletionInWonPendingSchedulesAnIgnoredWin) {
  Chain c;
  c.Complete();
  c.w.gm->levelObj[1] = nullptr;
  c.Complete();
  c.Complete();
  c.w.Seconds(0.1);
  c.Complete();
  c.w.Seconds(1);
  EXPECT_EQ(c.w.outcomes, std::vector<bool>{true});
  EXPECT_FALSE(c.land->activeSelf());
}

TEST(MissionEnd, FirstOutcomeReachesTheDialogsOnce) {
  Chain c;
  c.w.timer->timeLeft = 0.01f;
  c.w.Frames(1);  // the countdown runs out
  ASSERT_EQ(c.w.outcomes, std::vector<bool>{false});
  EXPECT_TRUE(c.w.gm->gameOver);
  c.w.gm->LoseDelay();      // the player's death, later
  c.w.gm->GameOver(true);   // and a win after that
  c.Complete();
  c.w.gm->levelObj[1] = nullptr;
  c.Complete();
  c.Complete();
  c.w.Seconds(1);
  EXPECT_EQ(c.w.outcomes, std::vector<bool>{false});
  EXPECT_EQ(c.w.gm->outcome, 0);
  // Reaching the end stops nothing: the chain still moved on.
  EXPECT_GE(c.w.gm->objCount, 3);
}

TEST(MissionEnd, DelayedCallsAreNamedOperations) {
  Chain c;
  for (const char* op : {"ActiveChar", "CheckEnemyDead", "WinDelay"})
    EXPECT_NE(c.w.gm->classInfo().FindOp(op), nullptr) << op;
}

}  // namespace
}  // namespace missiontest
