// The main menu: its opening message to the host, the play button, and the
// held load behind the loading screen, released once when the bar is full.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuWorld.h"
#include "platform/ui/Slider.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "ui/MainMenu.h"

namespace menutest {
namespace {

TEST(MainMenuTest, OpeningTellsTheHostItsBuildIndexAndKeepsTheScreenAwake) {
  Install install;
  Launch run;
  run.Start("MainMenu");
  EXPECT_FALSE(Application::neverSleep());
  run.Frames(1);
  EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"Load2"});
  EXPECT_TRUE(Application::neverSleep());
  EXPECT_FALSE(run.At("Canvas/LoadingDialog").activeSelf());
}

TEST(MainMenuTest, HeldLoadWaitsAtNinetyPercentUntilAPhysicsStepReleasesIt) {
  Install install;
  Launch run;
  run.Start("MainMenu");
  run.Frames(1);
  auto& menu = run.At("MainMenu").GetComponent<game::MainMenu>().Checked();
  Slider& slider = run.At("Canvas/LoadingDialog/LoadingSlider").GetComponent<Slider>().Checked();
  std::vector<float> shown;
  slider.AddListener([&shown](float v) { shown.push_back(v); });
  // No physics steps while frozen: the release never comes, the load waits.
  Time::SetTimeScale(0);
  run.Click("Canvas/PlayBtn");
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"Load2", "ClickPlayButton"}));
  EXPECT_TRUE(run.At("Canvas/LoadingDialog").activeInHierarchy());
  ASSERT_TRUE(menu.asyncLevelLoad);
  std::shared_ptr<AsyncOperation> load = menu.asyncLevelLoad;
  EXPECT_FALSE(load->allowSceneActivation);
  run.Frames(120);
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->allowSceneActivation);
  EXPECT_FALSE(menu.released());

  Time::SetTimeScale(1);
  EXPECT_TRUE(run.FramesUntilScene("LevelSelection", 5));
  EXPECT_TRUE(load->isDone);
  // The bar went up and showed full before the new scene took over.
  ASSERT_FALSE(shown.empty());
  EXPECT_FLOAT_EQ(shown.back(), 1.0f);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
}

// The release latch, on a load handed in by hand so it can be held again
// after the release: later physics steps leave it alone.
TEST(MainMenuTest, TheHoldIsReleasedOnceHoweverManyPhysicsStepsFollow) {
  Install install;
  Launch run;
  GameObject& bar = run.engine.CreateObject("Bar");
  Slider& slider = bar.AddComponent<Slider>();
  GameObject& obj = run.engine.CreateObject("Menu");
  obj.AddComponent<AudioSource>();
  auto& menu = obj.AddComponent<game::MainMenu>();
  menu.LoadingSlider = &slider;
  run.Frames(1);
  auto load = std::make_shared<AsyncOperation>();
  load->allowSceneActivation = false;
  load->progress = 0.5f;
  menu.asyncLevelLoad = load;
  run.Frames(10);
  EXPECT_FLOAT_EQ(slider.value, 0.5f);
  EXPECT_FALSE(load->allowSceneActivation);
  load->progress = 0.9f;
  run.Frames(2);
  EXPECT_TRUE(load->allowSceneActivation);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);
  load->allowSceneActivation = false;
  run.Frames(60);
  EXPECT_FALSE(load->allowSceneActivation);
  EXPECT_TRUE(menu.released());
  EXPECT_FLOAT_EQ(slider.value, 1.0f);
}

TEST(MainMenuTest, WithTheSliderMissingTheLoadIsNeverReleased) {
  Install install;
  Launch run;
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
  Launch run;
  run.Start("MainMenu");
  run.engine.DestroyImmediate(run.At("AndroidSender"));
  run.Frames(1);
  run.Click("Canvas/PlayBtn");
  EXPECT_TRUE(run.FramesUntilScene("LevelSelection", 60));
  EXPECT_TRUE(TestHost::invoked().empty());
}

}  // namespace
}  // namespace menutest
