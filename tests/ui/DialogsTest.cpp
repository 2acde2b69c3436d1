// The in-mission dialogs as the player meets them: the opening sequence, help
// acknowledged for good, pause and resume, the win and lose dialogs, loading,
// and the plane wheels. Buttons are pressed through the scene's bindings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Text.h"
#include "ui/GameplayUIWorld.h"

namespace uitest {
namespace {

// Each test builds a Progress (the store), then a Mission on top of it, and drives the mission
// through button clicks, direct calls on the hub or UI, and stepped frames. What is checked is the
// visible dialogs, the time scale, the stored values and the ordered list of messages sent to the
// host. Store values that shape the opening must be set before the Mission exists. GetInt on the
// store sees a change at once, while Saved sees it only after a save, which is why a frame often
// runs in between.
const std::string kReward = "Reward : +";
// The UTF-8 bytes of U+FFFD; finding them in the reward text would mean a character was lost in
// conversion.
const std::string kReplacementCharacter = "\xEF\xBF\xBD";

// The cases cross two independent conditions: the story belongs to level 0 alone, and help depends
// only on the stored flag. So level 0 with showHelp 1 opens story and briefing, level 3 with
// showHelp 0 opens help and briefing, and level 7 with showHelp 1 opens the briefing alone.
TEST(Dialogs, OpeningSequenceFreezesTimeBehindTheDueDialogs) {
  struct Case {
    int level;
    int showHelp;
    bool story, help;
  };
  for (const Case& c : std::vector<Case>{{0, 0, true, true}, {0, 1, true, false}, {3, 0, false, true}, {7, 1, false, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " showHelp " + std::to_string(c.showHelp));
    Progress p;
    // Must come before the Mission: the dialogs are checked straight after it is built, too late
    // for a changed flag to matter.
    p.store->SetInt("showHelp", c.showHelp);
    Mission run(c.level);
    EXPECT_EQ(run.Shown("Canvas/StoryDialog"), c.story);
    EXPECT_EQ(run.Shown("Canvas/HelpDialog"), c.help);
    EXPECT_TRUE(run.Shown("Canvas/MissionDialog"));
    // Level indices start at 0 but the player reads numbers from 1, so level 3 expects "Briefing
    // of mission 4".
    EXPECT_EQ(run.At("Canvas/MissionDialog/Box/MissionText").GetComponent<Text>()->text,
              "Briefing of mission " + std::to_string(c.level + 1));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // GameStarted is written only when the story was shown, so it stays 0 on levels 3 and 7.
    EXPECT_EQ(p.store->GetInt("GameStarted"), c.story ? 1 : 0);
    EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"LoadGamePlay"});
  }
}

TEST(Dialogs, OnlyTheBriefingStartsTheGame) {
  Progress p;
  p.store->SetInt("showHelp", 0);
  Mission run(0);
  run.Click("Canvas/StoryDialog/Box/StoryOkBtn");
  run.Click("Canvas/HelpDialog/Box/HelpOkBtn");
  // Taken after two of the three dialogs are closed; with the time scale still 0, thirty frames
  // must leave exactly this value, so no tolerance is needed.
  const float frozen = run.gm->GetComponent<Timer>()->timeLeft;
  run.Frames(30);
  EXPECT_FALSE(run.Shown("Canvas/StoryDialog"));
  EXPECT_FALSE(run.Shown("Canvas/HelpDialog"));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(run.gm->GetComponent<Timer>()->timeLeft, frozen);

  run.Click("Canvas/MissionDialog/Box/StartBtn");
  EXPECT_FALSE(run.Shown("Canvas/MissionDialog"));
  // The cleared text is a single space, not an empty string; the reward text rests at the same
  // value.
  EXPECT_EQ(run.ui->missionText->text, " ");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  run.Frames(30);
  EXPECT_LT(run.gm->GetComponent<Timer>()->timeLeft, frozen);
  // Closing the briefing tells the host nothing.
  EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"LoadGamePlay"});

  // Reopened while playing, the briefing only slows the game.
  run.ui->ActiveMissionDailog();
  // The opening briefing stops time at 0, but one reopened in play leaves it creeping at 0.01, so
  // timers still move.
  EXPECT_EQ(Time::timeScale(), 0.01f);
}

// Both halves share one Progress, so the acknowledgement can reach the later missions only through
// the store. The first Mission lives in its own block and is gone before the next is built.
TEST(Dialogs, HelpAcknowledgedOnceNeverOpensAgain) {
  Progress p;
  p.store->SetInt("showHelp", 0);
  {
    Mission run(0);
    run.Click("Canvas/HelpDialog/Box/HelpOkBtn");
    EXPECT_FALSE(run.Shown("Canvas/HelpDialog"));
    run.Frames(1);
    EXPECT_EQ(p.Saved("showHelp"), 1);
    // The click sound is the hub's own source.
    EXPECT_TRUE(run.gm->GetComponent<AudioSource>()->isPlaying());
  }
  // Level 0 still has its story to show and level 5 has none; help must stay shut in both.
  for (int level : {0, 5}) {
    Mission run(level);
    EXPECT_FALSE(run.Shown("Canvas/HelpDialog")) << level;
  }
}

TEST(Dialogs, PauseSilencesTheListAndResumeBringsItBack) {
  Progress p;
  Mission run(2);
  run.Play();
  AudioSource& music = run.At("GameManager/Music").GetComponent<AudioSource>().Checked();
  // Without this, music that was off from the start would let the silence check after the pause
  // pass for nothing.
  ASSERT_TRUE(music.enabled());

  run.Click("Canvas/PauseBtn");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(music.enabled());
  EXPECT_TRUE(run.Shown("Canvas/PauseDialog"));
  const float left = run.gm->GetComponent<Timer>()->timeLeft;
  run.Frames(60);
  // Sixty frames at time scale 0 must not take anything off the countdown, hence exact equality.
  EXPECT_EQ(run.gm->GetComponent<Timer>()->timeLeft, left);

  run.Click("Canvas/PauseDialog/Box/ResumeBtn");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(music.enabled());
  EXPECT_FALSE(run.Shown("Canvas/PauseDialog"));
  // The whole list is compared, so an extra, missing or reordered host message fails too.
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"LoadGamePlay", "PauseGame", "ContinueGame"}));
}

TEST(Dialogs, WinPaysShowsTheRewardAndHidesNextOnlyOnTheLastLevel) {
  struct Case {
    int level, reward;
  };
  // Rewards grow in steps from 10000 to 35000 and belong to the level index, so a change to the
  // reward table must be repeated here.
  const std::vector<Case> cases = {{0, 10000}, {1, 15000}, {2, 15000}, {3, 20000}, {4, 20000},
                                   {5, 20000}, {6, 20000}, {7, 25000}, {8, 25000}, {9, 35000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Progress p;
    // A small balance to start with tells adding from overwriting: level 0 must end at 10007, not
    // 10000.
    p.store->SetInt("Coins", 7);
    Mission run(c.level);
    run.Play();
    AudioSource& click = run.gm->GetComponent<AudioSource>().Checked();
    run.gm->GameOver(true);
    EXPECT_TRUE(run.Shown("Canvas/WinDialog"));
    // Index 9 is the last level, so nothing follows it and the button is hidden.
    EXPECT_EQ(run.Shown("Canvas/WinDialog/Box/NextLevelBtn"), c.level != 9);
    EXPECT_EQ(p.store->GetInt("Coins"), 7 + c.reward);
    EXPECT_EQ(run.ui->rewardedCoins(), c.reward);
    EXPECT_EQ(run.ui->rewardText->text, kReward + std::to_string(c.reward) + "$");
    EXPECT_EQ(run.ui->rewardText->text.find(kReplacementCharacter), std::string::npos);
    // The win sound is a one-shot on the hub's own source, separate from the music source, which
    // is switched off below; exactly one means the outcome was handled once.
    EXPECT_EQ(click.oneShotCount(), 1);
    EXPECT_EQ(click.oneShots()[0].clip->name(), "win");
    EXPECT_FALSE(run.At("GameManager/Music").GetComponent<AudioSource>()->enabled());
    // Unlike a pause, a win leaves time running.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(TestHost::invoked().back(), "OpenGameWin");
    // The win itself saves, by the end of its frame.
    run.Frames(1);
    EXPECT_EQ(p.Saved("Coins"), 7 + c.reward);
  }
}

TEST(Dialogs, LossPaysNothingAndUnlocksNothing) {
  Progress p;
  p.store->SetInt("Coins", 500);
  Mission run(0);
  run.Play();
  // Both outcomes arrive in the same frame, loss first. The win that follows must not pay, unlock,
  // show its dialog, play a sound or message the host, and each of these is checked below.
  run.gm->GameOver(false);
  run.gm->GameOver(true);  // only the first outcome counts
  EXPECT_TRUE(run.Shown("Canvas/LoseDialog"));
  EXPECT_FALSE(run.Shown("Canvas/WinDialog"));
  EXPECT_EQ(p.store->GetInt("Coins"), 500);
  EXPECT_EQ(p.store->GetInt("UnlockLevels"), 0);
  EXPECT_EQ(run.ui->rewardText->text, " ");
  AudioSource& click = run.gm->GetComponent<AudioSource>().Checked();
  ASSERT_EQ(click.oneShotCount(), 1);
  EXPECT_EQ(click.oneShots()[0].clip->name(), "lose");
  EXPECT_FALSE(run.At("GameManager/Music").GetComponent<AudioSource>()->enabled());
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"LoadGamePlay", "OpenGameLose"}));
}

// The lose dialog names the cause of the loss that reached it first.
TEST(Dialogs, TheLoseDialogSaysWhy) {
  struct Case {
    std::string name;
    std::function<void(Mission&)> lose;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"the countdown runs out",
       [](Mission& run) {
         // Half a second left against one second of play, so the countdown ends well inside the
         // run.
         run.gm->GetComponent<Timer>()->timeLeft = 0.5f;
         run.Seconds(1.0);
       },
       "Time ran out."},
      {"the bazooka is declined",
       [](Mission& run) {
         run.ui->ShowBuyBazookaDialog();
         run.Click("Canvas/BazookaDialog/Box/DontBuyBtn");
         run.Seconds(6.0);
       },
       "Mission refused: it cannot be done without the bazooka."},
      {"the countdown runs out after the bazooka was declined",
       [](Mission& run) {
         run.ui->ShowBuyBazookaDialog();
         run.Click("Canvas/BazookaDialog/Box/DontBuyBtn");
         // Declining loses the mission only after a delay of 2.5 s, so a countdown of 0.5 s gets
         // there first. Running for 6 s passes both moments, which shows that the later loss does
         // not overwrite the reason.
         run.gm->GetComponent<Timer>()->timeLeft = 0.5f;
         run.Seconds(6.0);
       },
       "Time ran out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress p;
    Mission run(1);
    run.Play();
    c.lose(run);
    ASSERT_TRUE(run.Shown("Canvas/LoseDialog"));
    EXPECT_EQ(run.At("Canvas/LoseDialog/Box/Reason").GetComponent<Text>()->text, c.reason);
  }
}

TEST(Dialogs, LeavingButtonsLoadTheirSceneAtFullSpeed) {
  struct Case {
    std::string button, sent, scene;
  };
  // Both buttons are pressed from the pause dialog, where the time scale is 0; each has to put it
  // back to 1 itself.
  const std::vector<Case> cases = {{"RestartBtn", "RestartGame", "GamePlay"},
                                   {"MenuBtn", "ClickReturnMainMenu", "MainMenu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Progress p;
    Mission run(1);
    run.Play();
    run.Click("Canvas/PauseBtn");
    run.Click("Canvas/PauseDialog/Box/" + c.button);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(run.Shown("Canvas/PauseDialog"));
    EXPECT_TRUE(run.Shown("Canvas/LoadingDialog"));
    ASSERT_TRUE(run.ui->asyncLevelLoad);
    EXPECT_EQ(TestHost::invoked().back(), c.sent);
    EXPECT_EQ(p.store->GetInt("CurrentLevel"), 1);
    // The load spans several frames; the cap of 120 makes a load that never finishes fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 120 && SceneManager::activeSceneName() != c.scene; ++i) run.engine.Step(kFrame);
    EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
  }
}

// The scene to load is damaged: the player gets back the dialog the button
// was pressed in, and a next level that never started is not stored.
TEST(Dialogs, AMissionThatWillNotLoadGivesTheDialogBack) {
  struct Case {
    std::string name;
    int level;
    bool win;
    std::string button;
    std::string dialog;  // shown again
    float timeScale;
  };
  // The expected time scale belongs to the dialog that comes back: a restart refused from the
  // pause returns to frozen time, while the win dialog returns with time running.
  const std::vector<Case> cases = {
      {"restart from pause", 1, false, "Canvas/PauseDialog/Box/RestartBtn", "Canvas/PauseDialog", 0.0f},
      {"next level from the win", 3, true, "Canvas/WinDialog/Box/NextLevelBtn", "Canvas/WinDialog", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress p;
    Mission run(c.level);
    run.Play();
    // The damaged assets live beside this case's store file, away from the real ones. They are put
    // in place only after the Mission has been built and is playing.
    const std::filesystem::path assets = std::filesystem::path(p.path).parent_path() / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes/build.json") << R"({"scenes": [{"name": "GamePlay", "file": "scenes/GamePlay.json"}]})";
    // The build list above is valid and names this file, but the JSON here breaks off inside an
    // object, so the scene is found and then fails to parse.
    std::ofstream(assets / "scenes/GamePlay.json") << R"({"objects": [{"name": "Half")";
    SetAssetsDir(assets.string());
    SceneManager::ReloadBuildList();
    if (c.win) {
      run.gm->GameOver(true);
    } else {
      run.Click("Canvas/PauseBtn");
    }
    run.Click(c.button);
    run.Frames(10);
    EXPECT_FALSE(run.Shown("Canvas/LoadingDialog"));
    EXPECT_TRUE(run.Shown(c.dialog));
    EXPECT_EQ(Time::timeScale(), c.timeScale);
    // For the win on level 3 the button first stores 4, so finding 3 here proves the advance was
    // undone; the restart case never changes it.
    EXPECT_EQ(p.store->GetInt("CurrentLevel"), c.level);
    if (c.win) {
      EXPECT_EQ(p.Saved("CurrentLevel"), c.level);  // the advance was saved, and is taken back
    }
    EXPECT_NE(Notice::current().find("GamePlay could not be loaded"), std::string::npos);
    // The assets directory and the build list are global, so the change must be undone before the
    // next case or test builds its mission.
    SetAssetsDir("");
    SceneManager::ReloadBuildList();
  }
}

TEST(Dialogs, LoadProgressWithoutASliderIsReportedEachFrame) {
  Progress p;
  Mission run(1);
  run.Play();
  run.ui->LoadingSlider.Reset();
  run.ui->RestartGame();
  // Cleared after the restart is requested, so only messages from the single step below are
  // counted.
  Log::Clear();
  run.engine.Step(kFrame);
  EXPECT_GE(Log::Count("Async not loaded!"), 1);
}

TEST(Dialogs, PlaneWheelsHideOnceInTheFirstPlaneFrame) {
  Progress p;
  Mission run(9);
  run.Play();
  // Scene roots count from 1, so level index 9 is Level10.
  GameObject& left = run.At("Levels/Level10/Plane/WheelL");
  GameObject& right = run.At("Levels/Level10/Plane/WheelR");
  run.Frames(3);
  EXPECT_TRUE(left.activeSelf());
  GameObject& character = *run.gm->activePlayer;
  // Making the plane the active player is all it takes to enter the plane phase; the character is
  // kept above so that it can be put back.
  run.gm->activePlayer = Ref<GameObject>(&run.At("Levels/Level10/Plane"));
  run.engine.Step(kFrame);
  EXPECT_FALSE(left.activeSelf());
  EXPECT_FALSE(right.activeSelf());
  // Once per scene: shown again by someone else, they stay; back on foot too.
  left.SetActive(true);
  // The hiding happens once, not each frame: a wheel shown again by hand has to survive further
  // plane frames.
  run.Frames(2);
  EXPECT_TRUE(left.activeSelf());
  run.gm->activePlayer = Ref<GameObject>(&character);
  run.Frames(2);
  EXPECT_FALSE(right.activeSelf());
}

}  // namespace
}  // namespace uitest
