// Stored progress and coins: unlock marks, rewards over a whole play-through,
// the two purchases at and below their price with their delays (game time, so
// a pause holds them), next level, and coin sums that saturate at 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "ui/CoinStore.h"
#include "ui/GameplayUIWorld.h"

namespace uitest {
namespace {

// Plays won missions and purchases against one store and follows coins, unlock mark and current
// level through them. Prices and rewards meet in the numbers: a win pays by level index, the
// bazooka costs 30000 and the repair 100000. Purchases take the coins at the press but finish
// after a delay, so the checks step time to just before and just after each deadline. GetInt shows
// the live value and Saved the stored file, and a frame has to run between a change and the check
// that it was saved.
TEST(Economy, UnlockMarkMovesOnlyWhenTheHighestLevelIsWon) {
  struct Case {
    int unlocked, level, coinsBefore;
    int unlockedAfter, coinsAfter;
  };
  // The reward depends on the level played, while the mark moves only if that level equals it.
  // Winning level 5 with the mark at 2 still pays 20000 but leaves the mark at 2; winning level 9
  // pays 35000 on top of 100, giving 35100, and the mark stays at 9.
  const std::vector<Case> cases = {
      {0, 0, 0, 1, 10000},      // fresh store
      {5, 2, 0, 5, 15000},      // replay of an earlier level
      {9, 9, 100, 9, 35100},    // the last level unlocks nothing
      {3, 3, 0, 4, 20000},
      {2, 5, 0, 2, 20000},      // never jumps ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("unlocked " + std::to_string(c.unlocked) + " level " + std::to_string(c.level));
    Progress p;
    // A zero is not written, so the fresh store case really runs without the key rather than with
    // a stored 0.
    if (c.unlocked) p.store->SetInt("UnlockLevels", c.unlocked);
    if (c.coinsBefore) p.store->SetInt("Coins", c.coinsBefore);
    Mission run(c.level);
    run.Play();
    run.gm->GameOver(true);
    EXPECT_EQ(p.store->GetInt("UnlockLevels"), c.unlockedAfter);
    EXPECT_EQ(p.store->GetInt("Coins"), c.coinsAfter);
    // On disk by the end of the win's frame, before the next one is drawn.
    run.Frames(1);
    EXPECT_EQ(p.Saved("UnlockLevels"), c.unlockedAfter);
    EXPECT_EQ(p.Saved("Coins"), c.coinsAfter);
  }
}

// Plays a won mission through the win dialog's next-level button.
void WinAndGoOn(Mission& run) {
  // The win must come first, since the button belongs to the dialog it opens. Level 9 hides that
  // button, so this helper fits levels 0 to 8 only.
  run.gm->GameOver(true);
  run.Click("Canvas/WinDialog/Box/NextLevelBtn");
}

TEST(Economy, AFullPlayThroughWithBazookaAndRepair) {
  Progress p;
  // Stops at 8 because the last level has no next-level button; it is played separately below.
  for (int level = 0; level <= 8; ++level) {
    SCOPED_TRACE(level);
    // Each round starts from the stored level, so progress passes from mission to mission only
    // through the store; the assertion below stops the run if the two drift apart.
    Mission run(p.store->GetInt("CurrentLevel"));
    ASSERT_EQ(run.gm->currentLevel, level);
    run.Play();
    // By now levels 0 to 3 have paid 10000, 15000, 15000 and 20000, so the 60000 in hand covers
    // the bazooka's 30000.
    if (level == 4) {
      run.ui->ShowBuyBazookaDialog();
      run.Click("Canvas/BazookaDialog/Box/BuyBtn");
      // Just past the 4 s delay, so the bazooka is granted before the win moves on to another
      // scene.
      run.Seconds(4.1);
      ASSERT_EQ(p.store->GetInt("BazookaUpgraded"), 1);
    }
    WinAndGoOn(run);
    EXPECT_EQ(p.store->GetInt("CurrentLevel"), level + 1);
    EXPECT_EQ(TestHost::invoked().back(), "ClickNextLevel");
  }
  // Nine wins pay 170000 in all, and the bazooka took 30000 of it.
  EXPECT_EQ(p.store->GetInt("Coins"), 140000);
  EXPECT_EQ(p.store->GetInt("UnlockLevels"), 9);

  Mission run(9);
  run.Play();
  run.ui->ShowRepairPlaneDialog();
  run.Click("Canvas/RepairDialog/Box/RepairBtn");
  run.Frames(1);
  // The repair takes 100000 from the 140000 at the press, without waiting for its dialog to close.
  // The last win then adds 35000, which makes the 75000 below.
  EXPECT_EQ(p.store->GetInt("Coins"), 40000);
  EXPECT_EQ(p.Saved("Coins"), 40000);
  run.gm->GameOver(true);
  EXPECT_EQ(p.store->GetInt("Coins"), 75000);
}

TEST(Economy, RepairAtAndBelowItsPrice) {
  struct Case {
    int coins;
    bool paid;
  };
  // The price itself is enough: 100000 buys and leaves 0, while 99999 is refused and keeps every
  // coin.
  for (const Case& c : std::vector<Case>{{100000, true}, {99999, false}, {250000, true}}) {
    SCOPED_TRACE(c.coins);
    Progress p;
    p.store->SetInt("Coins", c.coins);
    Mission run(9);
    run.Play();
    run.ui->ShowRepairPlaneDialog();
    EXPECT_TRUE(run.Shown("Canvas/RepairDialog"));
    run.Click("Canvas/RepairDialog/Box/RepairBtn");
    run.Frames(1);
    const int left = c.paid ? c.coins - 100000 : c.coins;
    EXPECT_EQ(p.store->GetInt("Coins"), left);
    // A refusal saves nothing. The balance set above was never saved either, so the file still
    // reads as 0.
    EXPECT_EQ(p.Saved("Coins"), c.paid ? left : 0);
    // Text and buttons go opposite ways: a refusal shows the text and leaves both buttons up, a
    // purchase hides both buttons and shows no text.
    EXPECT_EQ(run.Shown("Canvas/RepairDialog/Box/CantRepairText"), !c.paid);
    EXPECT_EQ(run.Shown("Canvas/RepairDialog/Box/RepairBtn"), !c.paid);
    EXPECT_EQ(run.Shown("Canvas/RepairDialog/Box/CancelBtn"), !c.paid);
    // Steps around two deadlines: 1.9 s is before either, 2.1 s is after the refusal's 2 s, and
    // 4.1 s is after the purchase's 4 s.
    run.Seconds(1.9);
    EXPECT_TRUE(run.Shown("Canvas/RepairDialog"));
    run.Seconds(0.2);
    EXPECT_EQ(run.Shown("Canvas/RepairDialog"), c.paid);  // a refusal closes after 2 s
    run.Seconds(2.0);
    EXPECT_FALSE(run.Shown("Canvas/RepairDialog"));  // a purchase after 4 s
    EXPECT_EQ(run.ui->repaired, c.paid);
  }
}

TEST(Economy, RefusedRepairTextStaysForTheNextOpening) {
  Progress p;
  p.store->SetInt("Coins", 10);
  Mission run(9);
  run.Play();
  run.ui->ShowRepairPlaneDialog();
  run.Click("Canvas/RepairDialog/Box/RepairBtn");
  // Long enough for the refused dialog to close by itself after 2 s, so the next call really opens
  // it again.
  run.Seconds(2.1);
  run.ui->ShowRepairPlaneDialog();
  // Nothing clears the text on closing or reopening, so it is there before any button is pressed.
  EXPECT_TRUE(run.Shown("Canvas/RepairDialog/Box/CantRepairText"));
  run.Click("Canvas/RepairDialog/Box/CancelBtn");
  EXPECT_FALSE(run.Shown("Canvas/RepairDialog"));
  EXPECT_EQ(p.store->GetInt("Coins"), 10);
}

TEST(Economy, BazookaBuyRefuseAndDecline) {
  struct Case {
    std::string name;
    int coins;
    std::string button;
    bool bought;
  };
  // One coin separates the first two cases; the third could easily pay, so its loss comes from
  // declining and not from the price.
  const std::vector<Case> cases = {{"exact price", 30000, "BuyBtn", true},
                                   {"one short", 29999, "BuyBtn", false},
                                   {"declined", 90000, "DontBuyBtn", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress p;
    p.store->SetInt("Coins", c.coins);
    Mission run(4);
    run.Play();
    run.ui->ShowBuyBazookaDialog();
    run.Click("Canvas/BazookaDialog/Box/" + c.button);
    run.Frames(1);
    // True only for a purchase that was tried and failed; declining shows no text and closes the
    // dialog at once.
    const bool refused = !c.bought && c.button == "BuyBtn";
    EXPECT_EQ(run.Shown("Canvas/BazookaDialog/Box/CantBuyText"), refused);
    EXPECT_EQ(p.store->GetInt("Coins"), c.bought ? c.coins - 30000 : c.coins);
    if (c.bought) {
      EXPECT_FALSE(run.Shown("Canvas/BazookaDialog/Box/BuyBtn"));
      EXPECT_FALSE(run.Shown("Canvas/BazookaDialog/Box/DontBuyBtn"));
      // Saved at the press, with the bazooka owed until it is granted.
      EXPECT_EQ(p.Saved("Coins"), c.coins - 30000);
      EXPECT_EQ(p.Saved("BazookaPurchasePending"), 1);
      // With the frame already run this is just short of 4 s: the coins are gone but the bazooka
      // is not yet granted. The next 0.2 s crosses the line.
      run.Seconds(3.9);
      EXPECT_TRUE(run.Shown("Canvas/BazookaDialog"));
      EXPECT_EQ(p.store->GetInt("BazookaUpgraded"), 0);
      EXPECT_EQ(p.Saved("BazookaUpgraded"), 0);
      run.Seconds(0.2);
      EXPECT_FALSE(run.Shown("Canvas/BazookaDialog"));
      EXPECT_EQ(p.Saved("Coins"), c.coins - 30000);
      EXPECT_EQ(p.Saved("BazookaUpgraded"), 1);
      EXPECT_FALSE(p.store->HasKey("BazookaPurchasePending")) << "the debt is settled";
      // Well past the 2.5 s after which a refusal loses the mission, so a purchase cannot have
      // started that countdown.
      run.Seconds(5);
      EXPECT_FALSE(run.Shown("Canvas/LoseDialog"));
      continue;
    }
    // Declining closes at once; a refusal after 2 s. Either way the mission is lost 2.5 s after the press.
    EXPECT_EQ(run.Shown("Canvas/BazookaDialog"), refused);
    // About 2.42 s after the press, counting the frame above: past the refusal's 2 s, so the
    // dialog is closed in both cases, but still short of the loss at 2.5 s.
    run.Seconds(2.4);
    EXPECT_FALSE(run.Shown("Canvas/LoseDialog"));
    EXPECT_FALSE(run.Shown("Canvas/BazookaDialog"));
    run.Seconds(0.2);
    EXPECT_TRUE(run.Shown("Canvas/LoseDialog"));
    // A lost mission is recorded as 0.
    EXPECT_EQ(run.gm->outcome, 0);
    run.Seconds(3);  // the refusal's second loss call changes nothing
    EXPECT_EQ(TestHost::invoked().back(), "OpenGameLose");
    EXPECT_EQ(p.store->GetInt("BazookaUpgraded"), 0);
  }
}

TEST(Economy, PauseHoldsThePurchaseDelay) {
  Progress p;
  p.store->SetInt("Coins", 30000);
  Mission run(4);
  run.Play();
  run.ui->ShowBuyBazookaDialog();
  run.Click("Canvas/BazookaDialog/Box/BuyBtn");
  // The 4 s delay is split around the pause: 1.0 s before it and 2.9 s after make 3.9 s, still too
  // early, and 0.2 s more completes it. Had the paused frames counted, the bazooka would have come
  // long before.
  run.Seconds(1.0);
  run.Click("Canvas/PauseBtn");
  run.Frames(600);  // ten seconds of real time
  EXPECT_TRUE(run.Shown("Canvas/BazookaDialog"));
  EXPECT_EQ(p.store->GetInt("BazookaUpgraded"), 0);
  run.Click("Canvas/PauseDialog/Box/ResumeBtn");
  run.Seconds(2.9);
  EXPECT_EQ(p.store->GetInt("BazookaUpgraded"), 0);
  run.Seconds(0.2);
  EXPECT_EQ(p.store->GetInt("BazookaUpgraded"), 1);
}

TEST(Economy, NextLevelStoresTheFollowingIndexAndLoadsGamePlay) {
  Progress p;
  Mission run(3);
  run.Play();
  run.gm->GameOver(true);
  run.Click("Canvas/WinDialog/Box/NextLevelBtn");
  // The new index is stored at the press, before the load has finished.
  EXPECT_EQ(p.store->GetInt("CurrentLevel"), 4);
  EXPECT_FALSE(run.Shown("Canvas/WinDialog"));
  EXPECT_TRUE(run.Shown("Canvas/LoadingDialog"));
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"LoadGamePlay", "OpenGameWin", "ClickNextLevel"}));
  for (int i = 0; i < 120 && SceneManager::activeSceneName() != "GamePlay"; ++i) run.engine.Step(kFrame);
  EXPECT_EQ(SceneManager::activeSceneName(), "GamePlay");
}

// A damaged "CurrentLevel" plays level 0, and the whole mission then counts
// as level 0: the win unlocks level 1 and the next-level button leads there.
TEST(Economy, ADamagedStoredLevelPlaysAndProgressesAsLevelZero) {
  // One value lies above the ten levels and one below zero, so both ends of the range are covered.
  for (int stored : {12, -3}) {
    SCOPED_TRACE(stored);
    Progress p;
    Mission run(stored);
    // The index itself is corrected, not just the level root shown; reward, unlock and next level
    // all build on it.
    EXPECT_EQ(run.gm->currentLevel, 0);
    EXPECT_TRUE(run.Shown("Levels/Level1"));
    EXPECT_EQ(Log::Count("has no level root"), 1);
    EXPECT_TRUE(run.Shown("Canvas/StoryDialog"));
    run.Play();
    run.gm->GameOver(true);
    EXPECT_EQ(p.store->GetInt("UnlockLevels"), 1);
    EXPECT_EQ(p.store->GetInt("Coins"), 10000);
    run.Click("Canvas/WinDialog/Box/NextLevelBtn");
    // One more than the corrected level, not 13 or -2 as the damaged values would give.
    EXPECT_EQ(p.store->GetInt("CurrentLevel"), 1);
  }
}

TEST(Economy, CoinBalancesStayBetweenZeroAndThe32BitMaximum) {
  struct Case {
    int balance, amount, sum;
  };
  // The sum is taken first and limited afterwards: -200 plus 500 gives 300, where raising the
  // balance to 0 first would give 500. INT_MAX with INT_MAX, and 0 with INT_MIN, check that the
  // extremes end at the limits instead of wrapping round.
  const std::vector<Case> cases = {{0, 500, 500},
                                   {100, -5, 95},
                                   {100, -100, 0},
                                   {100, -300, 0},          // a deduction beyond the balance
                                   {0, INT_MIN, 0},
                                   {INT_MAX - 1, 500, INT_MAX},
                                   {INT_MAX, INT_MAX, INT_MAX},
                                   {INT_MAX, INT_MIN, 0},
                                   {-200, 0, 0},            // a balance an older game left negative
                                   {-200, 500, 300}};
  for (const Case& c : cases) EXPECT_EQ(CoinStore::CoinSum(c.balance, c.amount), c.sum) << c.balance << " + " << c.amount;
}

TEST(Economy, AWinNearTheLimitSaturates) {
  Progress p;
  // The 10000 for level 0 would pass the maximum by 5000; the balance must stop there and not turn
  // negative.
  p.store->SetInt("Coins", INT_MAX - 5000);
  Mission run(0);
  run.Play();
  run.gm->GameOver(true);
  EXPECT_EQ(p.store->GetInt("Coins"), INT_MAX);
}

// The level selection's reward, reached the way the host reaches it.
TEST(Economy, HostCoinRewardsAddSaveAndSaturate) {
  struct Case {
    int before;
    std::string message;
    int after;
    std::string logged;  // "" when nothing is granted
  };
  // When an "m" is present the amount is what follows it, sign included, so "-m5" adds 5 while
  // "m-5" takes 5; without one the whole message is the number. Zero, a missing number, trailing
  // letters and 2147483648, one above INT_MAX, grant nothing. The log gives the amount asked for
  // even when the balance is limited: "m-300" on 100 coins logs -300 and leaves 0.
  const std::vector<Case> cases = {
      {0, "coinsm500", 500, "自定义:500"},
      {100, "rewardm250", 350, "自定义:250"},
      {100, "rewardm0", 100, ""},
      {100, "300", 400, "自定义:300"},
      {100, "-m5", 105, "自定义:5"},
      {100, "m-5", 95, "自定义:-5"},
      {100, "m+7", 107, "自定义:7"},
      {INT_MAX - 10, "m100", INT_MAX, "自定义:100"},
      {100, "m-300", 0, "自定义:-300"},
      {100, "m2147483648", 100, ""},
      {100, "m12a", 100, ""},
      {100, "rewardm", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Progress p;
    p.store->SetInt("Coins", c.before);
    Engine engine;
    ReciveAndroidMsgUtil& receiver = engine.CreateObject("AndroidMsg").AddComponent<ReciveAndroidMsgUtil>();
    // The receiver pays through this hook, so it must be set before the message is sent.
    receiver.rewardAct = &CoinStore::AddCoins;
    // Lets the new object start up before the log is cleared, so only the message's own lines are
    // examined.
    engine.Step(kFrame);
    Log::Clear();
    TestHost::Send("AndroidMsg", "CustomReward", c.message);
    engine.Step(kFrame);
    EXPECT_EQ(p.store->GetInt("Coins"), c.after);
    // A message that grants nothing also saves nothing, so the file reads 0 even though the live
    // balance is 100.
    EXPECT_EQ(p.Saved("Coins"), c.logged.empty() ? 0 : c.after);
    if (!c.logged.empty()) {
      EXPECT_TRUE(Log::Contains(c.logged));
    } else {
      EXPECT_FALSE(Log::Contains("自定义:"));
    }
  }
}

}  // namespace
}  // namespace uitest
