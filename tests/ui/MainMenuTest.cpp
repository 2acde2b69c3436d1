// The main menu: its opening message to the host, the play button, and the
// held load behind the loading screen, released once when the bar is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWorld.h"
#include "platform/ui/Slider.h"
#include "ui/MainMenu.h"

namespace menutest {
namespace {

TEST(MainMenuTest, OpeningTellsTheHostItsBuildIndexAndKeepsTheScreenAwake) {
  Install install;
  Run run;
  run.Start("MainMenu");
  EXPECT_FALSE(Application::neverSleep());
  run.Frames(1);
  EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"Load2"});
  EXPECT_TRUE(Application::neverSleep());
  EXPECT_FALSE(run.At("Canvas/LoadingDialog").activeSelf());
}

TEST(MainMenuTest, HeldLoadSwitchesOnlyAfterNinetyPercentAndIsReleasedOnce) {
  Install install;
  Run run;
  run.Start("MainMenu");
  run.Frames(1);
  auto& menu = run.At("MainMenu").GetComponent<game::MainMenu>().Checked();
  Slider& slider = run.At("Canvas/LoadingDialog/LoadingSlider").GetComponent<Slider>().Checked();
  run.Click("Canvas/PlayBtn");
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"Load2", "ClickPlayButton"}));
  EXPECT_TRUE(run.At("Canvas/LoadingDialog").activeInHierarchy());
  ASSERT_TRUE(menu.asyncLevelLoad);
  auto load = menu.asyncLevelLoad;
  EXPECT_FALSE(load->allowSceneActivation);

  // Until a physics step has seen 0.9 the new scene stays held.
  int frames = 0;
  while (!menu.released() && frames < 120) {
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_FALSE(load->allowSceneActivation);
    run.Frames(1);
    ++frames;
  }
  ASSERT_TRUE(menu.released());
  EXPECT_GE(load->progress, 0.9f);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);  // the bar shows full before the switch
  EXPECT_TRUE(load->allowSceneActivation);

  // Hold it again by hand: later physics steps do not release it a second time.
  load->allowSceneActivation = false;
  run.Frames(60);
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  EXPECT_FALSE(load->allowSceneActivation);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);

  load->allowSceneActivation = true;
  EXPECT_TRUE(run.FramesUntilScene("LevelSelection", 5));
  EXPECT_TRUE(load->isDone);
}

TEST(MainMenuTest, WithTheSliderMissingTheLoadIsNeverReleased) {
  Install install;
  Run run;
  run.Start("MainMenu");
  run.Frames(1);
  auto& menu = run.At("MainMenu").GetComponent<game::MainMenu>().Checked();
  menu.LoadingSlider.Reset();
  Log::Clear();
  run.Click("Canvas/PlayBtn");
  run.Frames(120);  // 2 s: 100 physics steps
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  EXPECT_FALSE(menu.released());
  EXPECT_GE(Log::Count("Async not loaded!"), 95);
}

TEST(MainMenuTest, NoSenderInTheSceneDropsTheMessagesOnly) {
  Install install;
  Run run;
  run.Start("MainMenu");
  run.engine.DestroyImmediate(run.At("AndroidSender"));
  run.Frames(1);
  run.Click("Canvas/PlayBtn");
  EXPECT_TRUE(run.FramesUntilScene("LevelSelection", 60));
  EXPECT_TRUE(TestHost::invoked().empty());
}

}  // namespace
}  // namespace menutest
