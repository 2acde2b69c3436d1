// The mixer as a player hears it: world sounds hold their place while game
// time is stopped and go on from there, interface sounds and music play on;
// the settings mute a group and nothing else; every button clicks once; and
// through OpenAL's loopback (the real mixer, rendered into memory) a clip
// never heard before sounds in the very frame it is first played.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

using namespace eng;

namespace {

// Plays sources from the world, interface and music groups through one mixer and checks which of
// them advance, which are held and what is heard. The state tests step whole frames and read
// positions, volumes and voice counts. The last two switch to the loopback backend first, or skip,
// and then measure the samples rendered after each step. Group mutes and library clips are shared
// by the whole process, so mutes are reset after each test and clip counts are compared with an
// earlier reading.
constexpr double kFrame = 1.0 / 60;
constexpr int kRate = 48000;
// 48000 / 60 is exactly 800, so each engine step is matched by the same length of sound and the
// two do not drift apart.
constexpr int kFrameSamples = kRate / 60;

// The root mean square, used as loudness. The sum is kept in double, and an empty buffer gives 0
// instead of a division by zero.
float Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  // Group mutes are static and outlive the engine. TearDown also runs after a failed assertion, so
  // a muted group does not leak into the next test.
  void TearDown() override {
    for (AudioGroup g : {AudioGroup::World, AudioGroup::Interface, AudioGroup::Music})
      AudioListener::SetGroupMuted(g, false);
  }

  AudioSource& Speaker(const char* clip, AudioGroup group, bool loop = true) {
    GameObject& go = engine.CreateObject(std::string("Speaker ") + AudioGroupName(group));
    auto& s = go.AddComponent<AudioSource>();
    s.clip = ClipLibrary::Get(clip);
    s.group = group;
    s.loop = loop;
    // Nothing sounds until a test calls Play, which lets it choose the exact frame.
    s.playOnAwake = false;
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // One game frame, then that frame's share of the loopback mix.
  std::vector<float> HeardFrame() {
    // The step comes first so that requests made since the last frame reach the backend before
    // rendering. The other way round, a sound would be heard one frame late.
    engine.Step(kFrame);
    return mixer().RenderLoopback(kFrameSamples);
  }
  AudioModule& mixer() { return engine.Module<AudioModule>(); }
  bool Loopback() {
    if (mixer().UseLoopbackBackend(kRate)) return true;
    return false;
  }

  Engine engine;
};

TEST_F(MixerTest, WhileTimeIsStoppedOnlyWorldSoundsAreHeldAndTheyGoOnFromTheirPlace) {
  // Loops longer than the test, so a position only grows while it plays.
  AudioSource& world = Speaker("amb_wind", AudioGroup::World);
  AudioSource& ui = Speaker("amb_sea", AudioGroup::Interface);
  AudioSource& music = Speaker("music_menu", AudioGroup::Music);
  Frames(1);
  for (AudioSource* s : {&world, &ui, &music}) s->Play();
  // Each case below reads the first one-shot, so the explosion must outlast the frames in which
  // the world runs: about 28, made up of 6 here and 11 in each of two cases. Held frames use up
  // none of it.
  world.PlayOneShot(ClipLibrary::Get("explosion"));
  Frames(6);

  struct Case {
    const char* what;
    float timeScale;
    bool explicitPause;
    bool worldHeld;
  };
  // The time scales lie on both sides of the point where the world is held: 0.01 holds it and 0.2
  // does not. The last case shows that an explicit pause holds it whatever the time scale.
  const Case cases[] = {
      {"playing", 1.0f, false, false},
      {"paused (time scale 0)", 0.0f, false, true},
      {"briefing opened in play (time scale 0.01)", 0.01f, false, true},
      {"slow motion is still play", 0.2f, false, false},
      {"the world paused by hand at full speed", 1.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.SetTimeScale(c.timeScale);
    if (c.explicitPause) mixer().PauseWorldAudio();
    // One frame lets the new time scale or pause take effect before the positions are noted; the
    // next ten show whether they move.
    Frames(1);
    const float worldAt = world.time(), uiAt = ui.time(), musicAt = music.time();
    const double shotAt = world.oneShots().front().position;
    Frames(10);
    EXPECT_EQ(mixer().worldHeld(), c.worldHeld);
    std::vector<const AudioSource*> expected;
    if (c.worldHeld) expected.push_back(&world);
    // The whole list is compared, so an interface or music source among the held ones would fail,
    // as would a held world source when time runs.
    EXPECT_EQ(mixer().heldSources(), expected);
    if (c.worldHeld) {
      EXPECT_FLOAT_EQ(world.time(), worldAt) << "a held loop keeps its place";
      EXPECT_EQ(world.oneShots().front().position, shotAt) << "and so do its one-shots";
      EXPECT_TRUE(world.isPlaying()) << "held is not stopped";
    } else {
      EXPECT_GT(world.time(), worldAt);
    }
    EXPECT_GT(ui.time(), uiAt) << "interface sounds always play on";
    EXPECT_GT(music.time(), musicAt) << "music always plays on";
    // Called after each case, but it matters for the one paused by hand: without it the world
    // would still be held in the check after the loop.
    mixer().ResumeWorldAudio();
  }
  engine.SetTimeScale(1);
  const float before = world.time();
  Frames(1);
  // By now the loop is well past its start, so one frame more, about 0.0167 s, tells going on from
  // starting again.
  EXPECT_NEAR(world.time(), before + kFrame, 1e-4) << "resuming continues, it does not restart";
}

TEST_F(MixerTest, SettingsMuteTheirGroupOnlyAndTheSoundsRunOn) {
  AudioSource& world = Speaker("tank_engine", AudioGroup::World);
  AudioSource& ui = Speaker("car_engine", AudioGroup::Interface);
  AudioSource& music = Speaker("heli_rotor", AudioGroup::Music);
  for (AudioSource* s : {&world, &ui, &music}) s->volume = 0.5f;
  Frames(1);
  music.Play();
  AudioListener::SetGroupMuted(AudioGroup::Music, true);
  EXPECT_EQ(music.effectiveVolume(), 0.0f);
  // Neither of these two sources has been played: the effective volume follows the settings, not
  // whether anything sounds.
  EXPECT_EQ(world.effectiveVolume(), 0.5f);
  EXPECT_EQ(ui.effectiveVolume(), 0.5f);
  const float at = music.time();
  Frames(5);
  EXPECT_GT(music.time(), at) << "muted music keeps its place in the piece";
  AudioListener::SetGroupMuted(AudioGroup::Music, false);
  AudioListener::SetGroupMuted(AudioGroup::World, true);
  EXPECT_EQ(music.effectiveVolume(), 0.5f);
  EXPECT_EQ(world.effectiveVolume(), 0.0f);
}

TEST_F(MixerTest, EveryButtonClicksOnceEvenWhenItsHandlerClicksToo) {
  GameObject& canvas = engine.CreateObject("Canvas");
  auto& plain = engine.CreateObject("Plain", &canvas.transform()).AddComponent<Button>();
  // This voice does not loop, so it acts as the sound a button's handler would play for itself.
  AudioSource& handlerVoice = Speaker("click", AudioGroup::Interface, false);
  auto& clicking = engine.CreateObject("Clicking", &canvas.transform()).AddComponent<Button>();
  clicking.AddListener([&] { handlerVoice.Play(); });
  Frames(1);

  plain.Click();
  Frames(1);
  // This counts the clicks the mixer adds itself. The handler's own source is not included, as the
  // zero further down shows while that source is playing.
  EXPECT_EQ(mixer().interfaceVoiceCount(), 1) << "a button with no sound of its own clicks";
  // Six frames are 0.1 s, twice the length of the click.
  Frames(6);
  EXPECT_EQ(mixer().interfaceVoiceCount(), 0) << "the click ends";

  clicking.Click();
  Frames(1);
  EXPECT_TRUE(handlerVoice.isPlaying());
  EXPECT_EQ(mixer().interfaceVoiceCount(), 0) << "its own click is the one heard";

  engine.SetTimeScale(0);
  // Both clicks come before a single step, so they fall in the same frame and must give one voice.
  plain.Click();
  plain.Click();
  Frames(1);
  EXPECT_EQ(mixer().interfaceVoiceCount(), 1) << "clicks play under a pause, two in a frame as one";
}

TEST_F(MixerTest, ASilentRunSynthesisesNothing) {
  // The counter covers the whole process and earlier tests may have raised it, so only a change
  // from here on counts.
  const int before = ClipLibrary::SynthesisedCount();
  AudioSource& world = Speaker("explosion", AudioGroup::World, false);
  AudioSource& music = Speaker("music_mission", AudioGroup::Music);
  Frames(1);
  ASSERT_EQ(mixer().backendName(), "silent");
  world.Play();
  music.Play();
  world.PlayOneShot(ClipLibrary::Get("rocket"));
  Frames(30);
  EXPECT_TRUE(world.isPlaying()) << "state follows the clip's length all the same";
  EXPECT_EQ(ClipLibrary::SynthesisedCount(), before);
  EXPECT_FALSE(ClipLibrary::Get("music_mission")->ready());
}

TEST_F(MixerTest, AClipNeverHeardBeforeSoundsInTheFrameItIsFirstPlayed) {
  if (!Loopback()) GTEST_SKIP() << "OpenAL loopback not available";
  // Any sharp one-shot will do, as long as nothing in this process has made
  // its samples yet (the library is shared by every test the binary runs).
  std::shared_ptr<AudioClip> gunshot;
  const char* shot = nullptr;
  for (const char* name : {"gunshot", "explosion", "rocket"}) {
    // Asking ready does not build the samples, so the search leaves the chosen clip unmade. If
    // none of the three is still unmade, shot stays null and the test skips.
    if (!ClipLibrary::Get(name)->ready()) {
      shot = name;
      gunshot = ClipLibrary::Get(name);
      break;
    }
  }
  if (!shot) GTEST_SKIP() << "every sharp one-shot was already made by an earlier test in this process";
  AudioSource& gun = Speaker(shot, AudioGroup::World, false);
  AudioSource& steps = Speaker("footstep_left", AudioGroup::World, false);
  // The first rendered frame is thrown away; silence is measured on the second.
  HeardFrame();
  EXPECT_LT(Rms(HeardFrame()), 1e-4f) << "silence before";

  gun.Play();
  steps.PlayOneShot(ClipLibrary::Get("footstep_left"));
  std::vector<float> peaks;
  while (gun.isPlaying()) {
    std::vector<float> x = HeardFrame();
    // Keeps one peak per frame. The comparison is by magnitude, so a strong negative sample counts
    // too, and the outer fabs drops its sign.
    peaks.push_back(std::fabs(*std::max_element(x.begin(), x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); })));
  }
  EXPECT_TRUE(gunshot->ready());
  // Also guards the next check, which reads the first entry and would be invalid on an empty list.
  ASSERT_GT(peaks.size(), 20u);
  // The first frame must reach more than half of the loudest peak; a shot arriving a frame late
  // would be missing from it.
  EXPECT_GT(peaks.front(), 0.5f * *std::max_element(peaks.begin(), peaks.end()))
      << "the shot's attack is heard in the frame it was fired";

  // A long loop is built off the main thread and joins where its source is.
  AudioSource& wind = Speaker("amb_wind", AudioGroup::World);
  wind.Play();
  auto clip = ClipLibrary::Get("amb_wind");
  // Frames go on while the clip is built, and the sleep gives the other thread time. A thousand
  // tries of 5 ms allow at least 5 s before the assertion below fails.
  for (int i = 0; i < 1000 && !clip->ready(); ++i) {
    HeardFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(clip->ready());
  HeardFrame();
  EXPECT_GT(wind.time(), 0.0f);
  EXPECT_GT(Rms(HeardFrame()), 1e-3f) << "the wind is heard once it is built";
}

TEST_F(MixerTest, HeldWorldSoundsAreSilentAndInterfaceSoundsAreHeard) {
  if (!Loopback()) GTEST_SKIP() << "OpenAL loopback not available";
  AudioSource& engineHum = Speaker("tank_engine", AudioGroup::World);
  AudioSource& click = Speaker("car_engine", AudioGroup::Interface);
  // The samples are prepared in advance so that the loudness readings do not depend on how long a
  // loop takes to build.
  for (const char* loop : {"tank_engine", "car_engine"}) ClipLibrary::Get(loop)->Prepare();
  HeardFrame();
  engineHum.Play();
  for (int i = 0; i < 3; ++i) HeardFrame();
  // Measured after three frames of play, so the start of the sound is left out. The later limits
  // are fractions of this level: under 1 % when held, over half once resumed.
  const float playing = Rms(HeardFrame());
  ASSERT_GT(playing, 0.01f);

  engine.SetTimeScale(0);
  for (int i = 0; i < 3; ++i) HeardFrame();  // the device's own fade
  EXPECT_LT(Rms(HeardFrame()), playing * 0.01f) << "world sounds are silent while time is stopped";
  // Started while the time scale is 0. The world has just been measured as silent, so the loudness
  // that follows comes from this source.
  click.Play();
  for (int i = 0; i < 2; ++i) HeardFrame();
  EXPECT_GT(Rms(HeardFrame()), 0.01f) << "an interface sound is heard over the paused world";

  // Stopped before time runs again, so that the last reading is of the world sound alone.
  click.Stop();
  engine.SetTimeScale(1);
  for (int i = 0; i < 3; ++i) HeardFrame();
  EXPECT_GT(Rms(HeardFrame()), playing * 0.5f) << "the world is heard again once time runs";
}

}  // namespace
