// A whole first launch through the front scenes, the way a new player clicks:
// splash, consent, main menu, level selection, mission; exactly the host
// messages of those steps, and the one receiver alive at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWorld.h"

namespace menutest {
namespace {

TEST(MenuChainTest, FirstLaunchFromSplashToTheFirstMission) {
  Install install;
  Launch run;
  run.Start(SceneManager::SceneNameAt(0));
  EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
  ASSERT_TRUE(run.FramesUntilScene("Consent", 400));
  run.Frames(1);
  run.Click("Canvas/Consent/Dialog/AcceptBtn");
  ASSERT_TRUE(run.FramesUntilScene("MainMenu", 3));
  run.Frames(1);
  run.Click("Canvas/PlayBtn");
  ASSERT_TRUE(run.FramesUntilScene("LevelSelection", 60));
  run.Frames(1);
  run.Click("Canvas/Levels/Level1");
  ASSERT_TRUE(run.FramesUntilScene("GamePlay", 60));
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"Load2", "ClickPlayButton", "ClickSelectLevel1"}));
  EXPECT_EQ(install.store->GetInt("CurrentLevel"), 0);
  EXPECT_EQ(run.engine.FindObjectsOfType<ReciveAndroidMsgUtil>().size(), 1u);
  EXPECT_NE(run.engine.FindByPath("AndroidMsg"), nullptr);
  EXPECT_EQ(Log::Count("Missing"), 0);
}

}  // namespace
}  // namespace menutest
