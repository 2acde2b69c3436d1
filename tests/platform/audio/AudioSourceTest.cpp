// Audio sources on the silent backend read exactly as requested: playing
// follows the clip's length, loop and pitch on real frame time; volume,
// pitch and mute are kept; enabling and disabling start and stop the sound;
// clips resolve by name from scene files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace eng;

namespace {

// Steps an engine one frame at a time and compares what a source reports with what was asked of
// it. Most tests make a source through the fixture, step once, then issue requests and turn clip
// lengths into frame counts. The asset loader, clip names and master volume are tested without an
// engine, through static calls whose state outlives a test. The last test repeats the main
// requests with the mixer switched to OpenAL, and switches it back at the end.
constexpr double kFrame = 1.0 / 60;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }

  // The fields are filled in before the caller's first Step, so a source with playOnAwake has its
  // clip by the time that step starts it. A null name gives a source with no clip.
  AudioSource& MakeSource(const char* clipName, bool playOnAwake = false) {
    GameObject& go = engine.CreateObject("Speaker");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = clipName ? ClipLibrary::Get(clipName) : nullptr;
    s.playOnAwake = playOnAwake;
    return s;
  }
  // Frames until the source stops, at most `limit`.
  int FramesUntilStopped(AudioSource& s, int limit = 1000) {
    // The check follows each step, so the smallest answer is 1. A source still playing after the
    // limit gives -1, which callers use to tell endless play from a late stop.
    for (int i = 1; i <= limit; ++i) {
      engine.Step(kFrame);
      if (!s.isPlaying()) return i;
    }
    return -1;
  }

  Engine engine;
};

TEST_F(AudioSourceTest, StateIsAsRequestedOnTheSilentBackend) {
  AudioSource& s = MakeSource("car_engine");
  engine.Step(kFrame);
  EXPECT_EQ(engine.Module<AudioModule>().backendName(), "silent");
  s.loop = true;
  s.pitch = 1.5f;
  s.volume = 0.4f;
  s.mute = true;
  s.Play();
  engine.Step(kFrame);
  EXPECT_TRUE(s.isPlaying()) << "muted still plays";
  EXPECT_FLOAT_EQ(s.pitch, 1.5f);
  EXPECT_FLOAT_EQ(s.volume, 0.4f);
  EXPECT_TRUE(s.mute);
  // Mute shows only in the effective volume. The volume field keeps 0.4, so clearing mute brings
  // the level back with nothing to restore.
  EXPECT_EQ(s.effectiveVolume(), 0.0f);
  s.mute = false;
  EXPECT_FLOAT_EQ(s.effectiveVolume(), 0.4f);
  s.Pause();
  engine.Step(kFrame);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  // Read one step after Pause, so both readings are of a held position and can be compared
  // exactly.
  float at = s.time();
  engine.Step(kFrame);
  EXPECT_EQ(s.time(), at) << "paused sources hold their place";
  s.UnPause();
  engine.Step(kFrame);
  EXPECT_TRUE(s.isPlaying());
  // Stop shows at once, with no step in between, and unlike Pause it also returns the position to
  // 0.
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayingFollowsClipLengthPitchAndLoop) {
  AudioSource& s = MakeSource("gunshot");  // 0.5 s
  engine.Step(kFrame);
  // The frame counts below are worked out from this length, so a different clip length ends the
  // test here.
  ASSERT_NEAR(s.clip->length(), 0.5f, 1e-3f);
  struct Case {
    float pitch;
    bool loop;
    int frames;  // frames until stopped, -1 = still playing after 1000
  };
  // Frames are length divided by pitch, times 60: 0.5 s lasts 30 frames at pitch 1, 15 at pitch 2
  // and 60 at pitch 0.5. One frame either way is allowed.
  for (Case c : {Case{1.0f, false, 30}, Case{2.0f, false, 15}, Case{0.5f, false, 60}, Case{1.0f, true, -1}}) {
    s.pitch = c.pitch;
    s.loop = c.loop;
    s.Play();
    int frames = FramesUntilStopped(s);
    if (c.frames < 0) EXPECT_EQ(frames, -1) << "pitch " << c.pitch;
    else EXPECT_NEAR(frames, c.frames, 1) << "pitch " << c.pitch;
    // The looping case is still playing at this point, so it has to be stopped explicitly.
    s.Stop();
  }
}

TEST_F(AudioSourceTest, InterfaceSoundsRunOnRealTimeWhileTheGameIsPaused) {
  AudioSource& s = MakeSource("click");
  s.group = AudioGroup::Interface;
  engine.Step(kFrame);
  engine.SetTimeScale(0);
  s.Play();
  // The limit is 30 frames, half a second of real time. If the click stood still with game time,
  // the result would be -1 and the check would fail.
  EXPECT_GT(FramesUntilStopped(s, 30), 0) << "a click under a pause dialog still ends";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndEnableSwitches) {
  AudioSource& s = MakeSource("tank_engine", true);
  // Looping rules out the clip simply running out, so a stopped reading below can only come from
  // the switches.
  s.loop = true;
  engine.Step(kFrame);
  EXPECT_TRUE(s.isPlaying());
  s.SetEnabled(false);
  engine.Step(kFrame);
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_FALSE(s.isPlaying()) << "a disabled source cannot be started";
  s.SetEnabled(true);
  engine.Step(kFrame);
  EXPECT_TRUE(s.isPlaying()) << "switched on again, it plays from the start";
  // Deactivating the object is checked without a step, so the source has to report the stop
  // immediately.
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());

  AudioSource& quiet = MakeSource("tank_engine", false);
  engine.Step(kFrame);
  EXPECT_FALSE(quiet.isPlaying());
  AudioSource& none = MakeSource(nullptr, true);
  engine.Step(kFrame);
  none.Play();
  EXPECT_FALSE(none.isPlaying()) << "no clip, nothing to play";
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
  AudioSource& s = MakeSource("car_engine");
  s.loop = true;
  engine.Step(kFrame);
  // Play is not called here, so isPlaying is true on account of the one-shots alone. The loop flag
  // does not apply to them, or the wait further down would never end.
  s.PlayOneShot(ClipLibrary::Get("click"));
  s.PlayOneShot(ClipLibrary::Get("gunshot"), 0.5f);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.oneShotCount(), 2);
  // Six frames are 0.1 s: past the end of the click, but well inside the 0.5 s gunshot, so one
  // voice remains.
  for (int i = 0; i < 6; ++i) engine.Step(kFrame);
  EXPECT_EQ(s.oneShotCount(), 1) << "the 0.05 s click has ended";
  EXPECT_GT(FramesUntilStopped(s, 60), 0);
  EXPECT_EQ(s.oneShotCount(), 0);
  s.PlayOneShot(nullptr);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheMixer) {
  AudioSource& a = MakeSource("car_engine", true);
  // The returned reference can be dropped because the engine keeps the object; it is the one
  // source left at the end.
  MakeSource("tank_engine", true);
  engine.Step(kFrame);
  auto& mixer = engine.Module<AudioModule>();
  EXPECT_EQ(mixer.sourceCount(), 2u);
  // Two steps are allowed for the destroyed source to leave the mixer before it is counted again.
  engine.Destroy(a.gameObject());
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_EQ(mixer.sourceCount(), 1u);
}

TEST(AudioClipAssetTest, SceneFilesNameClipsFromTheLibrary) {
  const auto* loader = AssetRegistry::Find(AudioClip::kAssetKind);
  ASSERT_NE(loader, nullptr);
  std::string error;
  // The loader takes raw JSON text, hence the inner quotes. A string or an object with a name is
  // accepted; an unknown name gives null and is mentioned in the error, and a number gives null.
  auto clip = std::static_pointer_cast<AudioClip>((*loader)("\"explosion\"", error));
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "explosion");
  EXPECT_EQ(clip, ClipLibrary::Get("explosion")) << "one shared clip per name";
  EXPECT_NE((*loader)("{\"name\":\"win\"}", error), nullptr);
  EXPECT_EQ((*loader)("\"kazoo\"", error), nullptr);
  EXPECT_NE(error.find("kazoo"), std::string::npos);
  EXPECT_EQ((*loader)("42", error), nullptr);
}

TEST(ClipLibraryNamesTest, EveryGameSoundIsThere) {
  const auto& names = ClipLibrary::Names();
  // The check runs one way: a missing name fails, while extra clips in the library do not.
  for (const char* n : {"gunshot", "rocket", "explosion", "footstep_left", "footstep_right", "click", "car_engine",
                        "tank_engine", "heli_rotor", "plane_engine", "win", "lose", "music_menu", "music_mission",
                        "amb_wind", "amb_sea", "amb_birds", "amb_engines"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(AudioListenerTest, MasterVolumeIsClamped) {
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  AudioListener::SetVolume(-1);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  // The master volume is static, so it is put back to full for tests that run later in the same
  // process.
  AudioListener::SetVolume(1);
}

}  // namespace

namespace {

// The OpenAL path, on OpenAL Soft's null output when it has one: the same
// requests give the same state as on the silent backend.
TEST(AudioDeviceTest, OpenAlBackendKeepsTheSameState) {
  Log::SetEcho(false);
  // This has to be in the environment before the mixer opens OpenAL on the line that turns the
  // silent backend off.
  setenv("ALSOFT_DRIVERS", "null", 1);
  Engine engine;
  auto& mixer = engine.Module<AudioModule>();
  mixer.UseSilentBackend(false);
  if (mixer.backendName() != "openal") GTEST_SKIP() << "no OpenAL output available";
  GameObject& go = engine.CreateObject("Speaker");
  auto& s = go.AddComponent<AudioSource>();
  s.clip = ClipLibrary::Get("gunshot");
  s.playOnAwake = false;
  s.spatialBlend = 1;
  GameObject& ears = engine.CreateObject("Ears");
  ears.AddComponent<AudioListener>();
  engine.Step(kFrame);
  s.Play();
  s.PlayOneShot(ClipLibrary::Get("click"));
  // The pitch changes after Play and still sets the length: 0.5 s at pitch 2 is 15 frames. The
  // limit of 100 in the loop turns a source that never stops into a failure, not a hang.
  s.pitch = 2;
  int frames = 0;
  while (s.isPlaying() && frames < 100) {
    engine.Step(kFrame);
    ++frames;
  }
  EXPECT_NEAR(frames, 15, 1);
  s.loop = true;
  s.Play();
  // Paused in the same frame as Play, before the backend has had a step, to check that the request
  // order still holds.
  s.Pause();
  engine.Step(kFrame);
  s.UnPause();
  engine.Step(kFrame);
  EXPECT_TRUE(s.isPlaying());
  engine.Destroy(go);
  engine.Step(kFrame);
  mixer.UseSilentBackend(true);
  EXPECT_EQ(mixer.backendName(), "silent");
}

}  // namespace
