// A whole first launch through the front scenes, the way a new player clicks:
// splash, consent, main menu, level selection, mission; exactly the host
// messages of those steps, and the one receiver alive at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MenuWorld.h"
#include "platform/ui/Notice.h"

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

// A scene that cannot be read, or read but not built, leaves the player on
// the screen they pressed the button in, told so, with the button working
// again once the file is whole.
TEST(MenuChainTest, ADamagedSceneLeavesThePlayerWhereTheyWere) {
  struct Case {
    std::string from, button, target;
    std::string damage;
  };
  const std::string unbuildable = R"({"objects": [{"name": "X", "components": [{"class": "NoSuchClass"}]}]})";
  const std::vector<Case> cases = {
      {"MainMenu", "Canvas/PlayBtn", "LevelSelection", "{\"objects\": ["},
      {"MainMenu", "Canvas/PlayBtn", "LevelSelection", unbuildable},
      {"LevelSelection", "Canvas/Levels/Level1", "GamePlay", "{\"objects\": ["},
      {"LevelSelection", "Canvas/Levels/Level1", "GamePlay", unbuildable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.target + ": " + c.damage);
    Install install;
    const std::filesystem::path file =
        std::filesystem::path(install.storePath).parent_path() / "scenes" / (c.target + ".json");
    std::string whole;
    {
      std::ifstream in(file);
      whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(file, std::ios::trunc) << c.damage;
    Launch run;
    run.Start(c.from);
    run.Frames(1);
    run.Click(c.button);
    EXPECT_TRUE(run.At("Canvas/LoadingDialog").activeSelf());
    run.Frames(30);
    EXPECT_EQ(SceneManager::activeSceneName(), c.from);
    EXPECT_FALSE(run.At("Canvas/LoadingDialog").activeSelf());
    EXPECT_NE(Notice::current().find(c.target + " could not be loaded"), std::string::npos) << Notice::current();
    EXPECT_GE(Log::Count(c.target + " could not be loaded"), 1);

    std::ofstream(file, std::ios::trunc) << whole;
    run.Click(c.button);
    EXPECT_TRUE(run.FramesUntilScene(c.target, 60));
  }
}

}  // namespace
}  // namespace menutest
