// The back key (Escape on the desktop; the phone's back key reaches the game
// as Escape) presses the control a finger would: the pause button, then the
// resume button, in a mission; the back button of the level selection; the
// close button of an open settings panel.
#include <gtest/gtest.h>

#include "GameplayUIWorld.h"
#include "MenuWorld.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"

namespace {

// The game's own bindings file, as a run reads it at start.
struct RealBindings {
  RealBindings() {
    std::string error;
    EXPECT_TRUE(eng::InputBindings::Load(std::string(GAME_SOURCE_DIR) + "/assets/input/bindings.txt", error)) << error;
  }
  ~RealBindings() { eng::InputBindings::Clear(); }
};

template <class Run>
void PressBack(Run& run) {
  eng::Input::SimulateKey(eng::KeyCode::Escape, true);
  run.Frames(1);
  eng::Input::SimulateKey(eng::KeyCode::Escape, false);
  run.Frames(1);
}

TEST(BackKey, PausesAMissionAndResumesIt) {
  RealBindings bindings;
  uitest::Progress p;
  uitest::Mission run(2);
  run.Play();
  run.Frames(2);
  PressBack(run);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_TRUE(run.Shown("Canvas/PauseDialog"));
  PressBack(run);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(run.Shown("Canvas/PauseDialog"));
  EXPECT_EQ(eng::TestHost::invoked(), (std::vector<std::string>{"LoadGamePlay", "PauseGame", "ContinueGame"}));
}

TEST(BackKey, LeavesTheLevelSelectionAndClosesTheSettings) {
  RealBindings bindings;
  menutest::Install install;
  menutest::Launch run;
  run.Start("LevelSelection");
  run.Frames(2);
  PressBack(run);
  ASSERT_TRUE(run.FramesUntilScene("MainMenu", 120));
  EXPECT_EQ(eng::TestHost::invoked().back(), "ReturnBtn");

  run.Frames(2);
  run.Click("Canvas/SettingsBtn");
  ASSERT_TRUE(run.At("Canvas/SettingsPanel").activeSelf());
  PressBack(run);
  EXPECT_FALSE(run.At("Canvas/SettingsPanel").activeSelf());
  EXPECT_EQ(eng::TestHost::invoked().back(), "CloseSetting");
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu") << "the main menu has no way back";
}

}  // namespace
