// The settings panel on the real main menu: a fresh store reads every switch
// as on; each press flips its switch in the saved store, tells the host and
// takes effect in the mixer at once (music mutes music, sound mutes the
// rest); the stored choice holds from the next launch's first frame; quit is
// offered on the desktop and ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWorld.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"

namespace menutest {
namespace {

const char* const kPanel = "Canvas/SettingsPanel";

struct Unmuted {
  ~Unmuted() {
    for (AudioGroup g : {AudioGroup::World, AudioGroup::Interface, AudioGroup::Music})
      AudioListener::SetGroupMuted(g, false);
  }
};

std::string LabelOf(Launch& run, const std::string& button) {
  return run.At(std::string(kPanel) + "/Box/" + button + "/Label").GetComponent<Text>()->text;
}

TEST(SettingsPanelTest, EachSwitchIsSavedToldToTheHostAndHeardAtOnce) {
  Unmuted unmuted;
  Install install;
  Launch run;
  run.Start("MainMenu");
  run.Frames(2);
  AudioSource& music = run.At("Music").GetComponent<AudioSource>().Checked();
  AudioSource& click = run.At("MainMenu").GetComponent<AudioSource>().Checked();
  ASSERT_TRUE(music.isPlaying());
  EXPECT_FALSE(run.At(kPanel).activeSelf());

  run.Click("Canvas/SettingsBtn");
  EXPECT_TRUE(run.At(kPanel).activeSelf());
  EXPECT_EQ(TestHost::invoked().back(), "OpenSetting");

  struct Case {
    const char* button;
    const char* key;
    const char* label;
    const char* offMessage;
    const char* onMessage;
    bool mutesMusic, mutesTheRest;
  };
  const Case cases[] = {
      {"MusicBtn", "MusicOff", "MUSIC", "CloseBgMusic", "OpenBgMusic", true, false},
      {"SoundBtn", "SoundOff", "SOUND", "CloseAudio", "OpenAudio", false, true},
      {"VibrateBtn", "VibrateOff", "VIBRATION", "CloseVibrate", "OpenVibrate", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string button = std::string(kPanel) + "/Box/" + c.button;
    EXPECT_EQ(LabelOf(run, c.button), std::string(c.label) + ": ON") << "a fresh store reads as on";
    run.Click(button);
    run.Frames(1);
    EXPECT_EQ(install.Saved(c.key), 1) << "saved by the end of the frame";
    EXPECT_EQ(TestHost::invoked().back(), c.offMessage);
    EXPECT_EQ(LabelOf(run, c.button), std::string(c.label) + ": OFF");
    EXPECT_EQ(music.effectiveVolume() == 0, c.mutesMusic);
    EXPECT_EQ(click.effectiveVolume() == 0, c.mutesTheRest);
    EXPECT_EQ(AudioListener::groupMuted(AudioGroup::World), c.mutesTheRest);
    EXPECT_TRUE(music.isPlaying()) << "muted, not stopped";
    run.Click(button);
    run.Frames(1);
    EXPECT_EQ(install.Saved(c.key), 0);
    EXPECT_EQ(TestHost::invoked().back(), c.onMessage);
    EXPECT_GT(music.effectiveVolume(), 0.0f);
    EXPECT_GT(click.effectiveVolume(), 0.0f);
  }
  run.Click(std::string(kPanel) + "/Box/CloseBtn");
  EXPECT_FALSE(run.At(kPanel).activeSelf());
  EXPECT_EQ(TestHost::invoked().back(), "CloseSetting");
}

TEST(SettingsPanelTest, TheStoredChoiceHoldsFromTheNextLaunchsFirstFrame) {
  Unmuted unmuted;
  Install install;
  {
    Launch first;
    first.Start("MainMenu");
    first.Frames(1);
    first.Click("Canvas/SettingsBtn");
    first.Click(std::string(kPanel) + "/Box/MusicBtn");
    first.Frames(1);  // the frame in which the choice is saved
  }
  AudioListener::SetGroupMuted(AudioGroup::Music, false);  // a new process starts unmuted
  install.Relaunch();
  Launch second;
  second.Start("MainMenu");
  second.Frames(1);
  EXPECT_EQ(second.At("Music").GetComponent<AudioSource>()->effectiveVolume(), 0.0f);
  second.Click("Canvas/SettingsBtn");
  EXPECT_EQ(LabelOf(second, "MusicBtn"), "MUSIC: OFF");
  EXPECT_EQ(LabelOf(second, "SoundBtn"), "SOUND: ON");
}

TEST(SettingsPanelTest, QuitIsOfferedOnTheDesktopAndEndsTheRun) {
  Install install;
  Launch run;
  run.Start("MainMenu");
  run.Frames(1);
  run.Click("Canvas/SettingsBtn");
  ASSERT_TRUE(run.At(std::string(kPanel) + "/Box/QuitBtn").activeInHierarchy());
  EXPECT_FALSE(Application::quitRequested());
  run.Click(std::string(kPanel) + "/Box/QuitBtn");
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(TestHost::invoked().back(), "ExitGame");
}

}  // namespace
}  // namespace menutest
