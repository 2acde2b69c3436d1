// The splash waits its seconds of game time, then replaces itself with the
// scene at its build index; the host receiver it carries outlives the change.
// Meanwhile its bar and label show how much of the wait has passed.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "platform/core/Time.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/StartNextScene.h"

namespace menutest {
namespace {

TEST(StartNextSceneTest, DefaultsLoadBuildIndexOneAfterSixSeconds) {
  Install install;
  Launch run;
  run.Start("Splash");
  auto& splash = run.At("Splash").GetComponent<game::StartNextScene>().Checked();
  EXPECT_EQ(splash.mNextScene, 1);
  EXPECT_FLOAT_EQ(splash.mPlaySceneInSeconds, 6.0f);
  run.Frames(354);  // 5.9 s
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
  run.Frames(12);   // 6.1 s
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
  EXPECT_EQ(SceneManager::activeSceneName(), "Consent");
  EXPECT_NE(run.engine.FindByPath("AndroidMsg"), nullptr);
}

TEST(StartNextSceneTest, WaitCountsGameTimeAndHonoursItsFields) {
  Install install;
  Launch run;
  run.Start("Splash");
  auto& splash = run.At("Splash").GetComponent<game::StartNextScene>().Checked();
  splash.mNextScene = 3;
  splash.mPlaySceneInSeconds = 1.0f;
  Time::SetTimeScale(0.5f);  // 1 s of game time takes 2 s
  run.Frames(114);
  EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
  run.Frames(12);
  EXPECT_EQ(SceneManager::activeSceneName(), "LevelSelection");
}

// The shipped splash: its bar fills with the wait, on game time, and stands
// still while the game is frozen.
TEST(StartNextSceneTest, ShippedSplashShowsItsProgress) {
  Install install;
  Launch run;
  run.Start("Splash");
  auto& bar = run.At("Canvas/Progress").GetComponent<Slider>().Checked();
  auto& label = run.At("Canvas/Hint").GetComponent<Text>().Checked();
  run.Frames(1);
  EXPECT_LT(bar.value, 0.01f);
  run.Frames(180);  // 3 s of 6
  EXPECT_NEAR(bar.value, 0.5f, 0.02f);
  EXPECT_EQ(label.text, "Loading 50%");
  Time::SetTimeScale(0);
  run.Frames(120);
  EXPECT_NEAR(bar.value, 0.5f, 0.02f) << "a frozen splash does not move on";
  Time::SetTimeScale(1);
  run.Frames(174);  // 5.9 s
  EXPECT_GT(bar.value, 0.97f);
  EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
}

// Without a bar or label the splash still leaves on time; a wait of zero
// counts as done at once.
TEST(StartNextSceneTest, ProgressWithoutDisplayOrWait) {
  Install install;
  Launch run;
  run.Start("Splash");
  auto& splash = run.At("Splash").GetComponent<game::StartNextScene>().Checked();
  splash.progressBar = {};
  splash.progressText = {};
  run.Frames(61);
  EXPECT_NEAR(splash.progress(), 1.0f / 6.0f, 0.01f);
  splash.mPlaySceneInSeconds = 0;
  EXPECT_FLOAT_EQ(splash.progress(), 1.0f);
}

}  // namespace
}  // namespace menutest
