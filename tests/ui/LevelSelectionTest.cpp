// The level selection as the player sees it: the coin line and which level
// buttons open, fixed at the screen's start; choosing a level and going back;
// the host's coin reward, stored at once and shown on the next visit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWorld.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/LevelSelection.h"

namespace menutest {
namespace {

std::string Btn(int number) { return "Canvas/Levels/Level" + std::to_string(number); }

std::string CoinLine(Launch& run) { return run.At("Canvas/CoinsText").GetComponent<Text>()->text; }

TEST(LevelSelectionTest, CoinLineAndOpenLevelsFollowTheStoreAtStart) {
  struct Case {
    const char* what;
    bool setUnlock;
    int unlock;
    int coins;
    int open;  // buttons 1..open interactable
    std::string line;
  };
  const std::vector<Case> cases = {
      {"fresh store", false, 0, 0, 1, "$ : 0"},
      {"mark 4", true, 4, 65000, 5, "$ : 65000"},
      {"all unlocked", true, 9, 140000, 10, "$ : 140000"},
      {"negative mark opens none", true, -1, -20, 0, "$ : -20"},
      {"mark past the last level", true, 42, 2147483647, 10, "$ : 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install install;
    if (c.setUnlock) install.store->SetInt("UnlockLevels", c.unlock);
    if (c.coins != 0) install.store->SetInt("Coins", c.coins);
    Launch run;
    run.Start("LevelSelection");
    run.Frames(2);
    EXPECT_EQ(CoinLine(run), c.line);
    for (int n = 1; n <= 10; ++n) {
      const bool open = n <= c.open;
      EXPECT_EQ(run.ButtonAt(Btn(n)).interactable, open) << "level " << n;
      // The padlock shows on exactly the locked ones.
      EXPECT_EQ(run.At(Btn(n) + "/Lock").activeSelf(), !open) << "level " << n;
    }
    EXPECT_TRUE(Application::neverSleep());
  }
}

TEST(LevelSelectionTest, ChoosingALevelStoresItsIndexTellsTheHostAndLoadsTheMission) {
  struct Case {
    int number;
    int stored;
  };
  for (const Case c : {Case{1, 0}, Case{3, 2}, Case{10, 9}}) {
    SCOPED_TRACE(c.number);
    Install install;
    install.store->SetInt("UnlockLevels", 9);
    Launch run;
    run.Start("LevelSelection");
    run.Frames(2);
    EXPECT_FALSE(run.At("Canvas/LoadingDialog").activeSelf());
    run.Click(Btn(c.number));
    EXPECT_EQ(install.store->GetInt("CurrentLevel"), c.stored);
    EXPECT_TRUE(run.At("Canvas/LoadingDialog").activeInHierarchy());
    // On disk before the mission loads: a kill during the load still
    // brings the player back to the level chosen.
    run.Frames(1);
    EXPECT_EQ(install.Saved("CurrentLevel"), c.stored);
    EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"ClickSelectLevel" + std::to_string(c.number)});
    EXPECT_TRUE(run.FramesUntilScene("GamePlay", 30));
    EXPECT_NE(run.engine.FindByPath("MissionStandIn"), nullptr);
  }
}

// A locked button starts nothing but says, for a moment, what opens it.
TEST(LevelSelectionTest, ALockedButtonOnlySaysWhatOpensIt) {
  Install install;
  install.store->SetInt("UnlockLevels", 2);
  Launch run;
  run.Start("LevelSelection");
  run.Frames(2);
  GameObject& notice = run.At("Canvas/LockedText");
  EXPECT_FALSE(notice.activeInHierarchy());
  run.Click(Btn(6));
  run.Frames(30);
  EXPECT_FALSE(install.store->HasKey("CurrentLevel"));
  EXPECT_TRUE(TestHost::invoked().empty());
  EXPECT_EQ(SceneManager::activeSceneName(), "LevelSelection");
  ASSERT_TRUE(notice.activeInHierarchy());
  EXPECT_EQ(notice.GetComponent<Text>()->text, "Level 6 is locked: win level 5 to open it.");
  // A second press restarts the moment; the notice goes after two seconds.
  run.Click(Btn(4));
  run.Frames(90);
  EXPECT_TRUE(notice.activeInHierarchy());
  EXPECT_EQ(notice.GetComponent<Text>()->text, "Level 4 is locked: win level 3 to open it.");
  run.Frames(40);
  EXPECT_FALSE(notice.activeInHierarchy());
}

TEST(LevelSelectionTest, SliderFollowsTheLoadWhichIsNotHeld) {
  Install install;
  Launch run;
  run.Start("LevelSelection");
  run.Frames(2);
  auto& ls = run.At("LevelSelection").GetComponent<game::LevelSelection>().Checked();
  Slider& slider = run.At("Canvas/LoadingDialog/LoadingSlider").GetComponent<Slider>().Checked();
  run.Click("Canvas/BackBtn");
  EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"ReturnBtn"});
  ASSERT_TRUE(ls.asyncLevelLoad);
  EXPECT_TRUE(ls.asyncLevelLoad->allowSceneActivation);
  float last = 0;
  while (SceneManager::activeSceneName() == "LevelSelection" && run.engine.frameCount() < 200) {
    run.Frames(1);
    if (SceneManager::activeSceneName() != "LevelSelection") break;
    EXPECT_GE(slider.value, last);
    EXPECT_FLOAT_EQ(slider.value, std::min(ls.asyncLevelLoad->progress, 1.0f));
    last = slider.value;
  }
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  run.Frames(1);
  // The main menu reports its own build index when it opens.
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"ReturnBtn", "Load2"}));
}

TEST(LevelSelectionTest, MissingSliderLogsEachPhysicsStepAndTheLoadGoesOn) {
  Install install;
  Launch run;
  run.Start("LevelSelection");
  run.Frames(2);
  auto& ls = run.At("LevelSelection").GetComponent<game::LevelSelection>().Checked();
  ls.LoadingSlider.Reset();
  Log::Clear();
  run.Click("Canvas/BackBtn");
  EXPECT_TRUE(run.FramesUntilScene("MainMenu", 30));
  EXPECT_GE(Log::Count("Async not loaded!"), 1);
}

TEST(LevelSelectionTest, HostRewardIsStoredAtOnceAndShownOnTheNextVisit) {
  Install install;
  Launch run;
  run.Start("Splash");  // the receiver lives on the first scene
  run.Frames(1);
  SceneManager::LoadScene("LevelSelection");
  ASSERT_TRUE(run.FramesUntilScene("LevelSelection", 5));
  run.Frames(2);
  EXPECT_EQ(CoinLine(run), "$ : 0");

  EXPECT_EQ(TestHost::Send("AndroidMsg", "CustomReward", "coinm500"), 1);
  EXPECT_EQ(install.store->GetInt("Coins"), 500);
  run.Frames(1);
  EXPECT_EQ(install.Saved("Coins"), 500);  // saved by the end of the frame
  EXPECT_TRUE(Log::Contains("自定义:500"));
  run.Frames(30);
  EXPECT_EQ(CoinLine(run), "$ : 0");  // not redrawn while open

  run.Click("Canvas/BackBtn");
  ASSERT_TRUE(run.FramesUntilScene("MainMenu", 30));
  // The registration outlives the screen that made it; coins still land.
  EXPECT_EQ(TestHost::Send("AndroidMsg", "CustomReward", "coinm250"), 1);
  run.Frames(1);
  EXPECT_EQ(install.Saved("Coins"), 750);

  run.Frames(2);
  run.Click("Canvas/PlayBtn");
  ASSERT_TRUE(run.FramesUntilScene("LevelSelection", 60));
  run.Frames(2);
  EXPECT_EQ(CoinLine(run), "$ : 750");
}

TEST(LevelSelectionTest, RewardsSaturateAtTheLimitsOfTheStore) {
  Install install;
  install.store->SetInt("Coins", 2147483000);
  Launch run;
  run.Start("Splash");
  run.Frames(1);
  SceneManager::LoadScene("LevelSelection");
  ASSERT_TRUE(run.FramesUntilScene("LevelSelection", 5));
  TestHost::Send("AndroidMsg", "CustomReward", "coinm1000");
  run.Frames(1);
  EXPECT_EQ(install.Saved("Coins"), 2147483647);
  TestHost::Send("AndroidMsg", "CustomReward", "coinm-2147483648");
  run.Frames(1);
  EXPECT_EQ(install.Saved("Coins"), 0);
}

// A run started at the level selection (no splash before it) has the
// screen's own receiver, which takes the host's rewards; a scene without any
// receiver still works, the reward just has nobody to arrive at.
TEST(LevelSelectionTest, StartedHereRewardsArriveAndWithoutAReceiverTheScreenStillWorks) {
  for (const bool receiver : {true, false}) {
    SCOPED_TRACE(receiver);
    Install install;
    if (!receiver) {
      const std::filesystem::path file =
          std::filesystem::path(install.storePath).parent_path() / "scenes" / "LevelSelection.json";
      std::stringstream text;
      text << std::ifstream(file).rdbuf();
      std::string scene = text.str();
      const std::string object = "  {\"name\": \"AndroidMsg\",\n   \"components\": [{\"class\": \"ReciveAndroidMsgUtil\"}]},\n";
      const size_t at = scene.find(object);
      ASSERT_NE(at, std::string::npos);
      std::ofstream(file) << scene.erase(at, object.size());
    }
    Launch run;
    run.Start("LevelSelection");
    run.Frames(2);
    EXPECT_EQ(TestHost::Send("AndroidMsg", "CustomReward", "coinm500"), receiver ? 1 : 0);
    EXPECT_EQ(install.store->GetInt("Coins"), receiver ? 500 : 0);
    run.Click(Btn(1));
    EXPECT_TRUE(run.FramesUntilScene("GamePlay", 30));
  }
}

// The receiver lives from the first scene on; a reward that comes before any
// level selection was opened (or once the player is in a mission) still
// lands in the store, and the log only says so when it did.
TEST(LevelSelectionTest, RewardsBeforeAnyLevelSelectionReachTheStore) {
  struct Case {
    std::string scene;  // where the player is when the reward arrives
    int before;
    std::string message;
    int after;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"Splash", 0, "coinm500", 500, "自定义:500"},
      {"MainMenu", 100, "coinm250", 350, "自定义:250"},
      {"GamePlay", 300, "coinm-200", 100, "自定义:-200"},
      {"MainMenu", 100, "coinm-5000", 0, "自定义:-5000"},   // never below 0
      {"MainMenu", 2147483000, "coinm1000", 2147483647, "自定义:1000"},
      {"MainMenu", 100, "coinm12a", 100, "未添加数量"},     // unparsable: said so, nothing granted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene + " " + c.message);
    Install install;
    install.store->SetInt("Coins", c.before);
    Launch run;
    run.Start("Splash");
    run.Frames(1);
    if (c.scene != "Splash") {
      SceneManager::LoadScene(c.scene);
      ASSERT_TRUE(run.FramesUntilScene(c.scene, 5));
    }
    Log::Clear();
    EXPECT_EQ(TestHost::Send("AndroidMsg", "CustomReward", c.message), 1);
    run.Frames(1);
    EXPECT_EQ(install.store->GetInt("Coins"), c.after);
    const bool granted = c.logged != "未添加数量";
    EXPECT_EQ(install.SavedHas("Coins"), granted);
    if (granted) {
      EXPECT_EQ(install.Saved("Coins"), c.after);
    }
    EXPECT_EQ(Log::Count(c.logged), 1);
  }
}

}  // namespace
}  // namespace menutest
