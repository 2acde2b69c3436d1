// The splash waits its seconds of game time, then replaces itself with the
// scene at its build index; the host receiver it carries outlives the change.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "platform/core/Time.h"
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

}  // namespace
}  // namespace menutest
