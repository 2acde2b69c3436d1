// What a player hears in the "GamePlay" scene as shipped: every level brings
// its ambience and the mission music, a headless run builds no sound at all,
// pause silences the world but not the click of its button, the gun is
// louder than a footstep, and the plane's engine follows its speed. Levels
// are measured through OpenAL's loopback: the real mixer, rendered to memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "combat/PlayerController.h"
#include "mission/GameManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/PointerRouter.h"

namespace {

using namespace eng;
using namespace game;

constexpr double kFrame = 1.0 / 60.0;
// Divides evenly by 60 and by 20, so a frame is exactly 800 samples and the 50 ms window exactly
// 2400, and no rounding builds up between game time and mixer time.
constexpr int kRate = 48000;

// The process id and a running number go into the folder name, so parallel test processes and
// successive missions in one process do not share saved values. Leftovers under the same name are
// removed first.
std::string FreshStore() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("sounds-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return (dir / "store.json").string();
}

// One level of the gameplay scene, optionally with the loopback mixer.
class Mission {
 public:
  // The store is made current and filled before the scene loads, because the level to play is
  // chosen through it. The loopback mixer is likewise asked for before any scene object exists.
  Mission(int level, bool listen) : store(FreshStore()) {
    Log::SetEcho(false);
    VirtualInput::ResetAll();
    Application::SetHeadless(true);
    Store::SetCurrent(&store);
    store.SetInt("showHelp", 1);
    store.SetInt("CurrentLevel", level);
    if (listen) listening = engine.Module<AudioModule>().UseLoopbackBackend(kRate);
    // Kept as a flag because gtest's ASSERT macros cannot be used in a constructor; each test
    // asserts it before it touches the scene.
    loaded = SceneManager::LoadSceneNow("GamePlay").ok;
    Frames(2);
  }
  // This body runs before the members are destroyed, and they go in reverse order, store before
  // engine. Clearing the current store here keeps the engine's teardown from reaching a destroyed
  // store through it.
  ~Mission() {
    VirtualInput::ResetAll();
    Store::SetCurrent(nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Click(const std::string& path) {
    // A failed ASSERT returns from this helper only, so the calling test carries on after it.
    ASSERT_TRUE(PointerRouter::ScriptClickPath(path)) << path;
    Frames(2);
  }
  // Closes the opening dialogs as a player does; the mission then runs.
  void StartMission() {
    GameObject* story = engine.FindByPath("Canvas/StoryDialog");
    // Skipped when the level has no story dialog or it is not open; the mission dialog is expected
    // on every level.
    if (story && story->activeSelf()) Click("Canvas/StoryDialog/Box/StoryOkBtn");
    Click("Canvas/MissionDialog/Box/StartBtn");
    ASSERT_EQ(engine.timeScale(), 1.0f);
  }
  AudioSource& Source(const std::string& path) { return engine.FindByPath(path)->GetComponent<AudioSource>().Checked(); }
  // The path is built from the level that is active now, so this needs a loaded scene. Level index
  // 5, for example, gives "Levels/Level6/Ambience".
  AudioSource& Ambience() {
    return Source("Levels/" + GameManager::instance->activeLevel->name() + "/Ambience");
  }
  // The loudest 50 ms of the next `seconds` of play, as heard.
  float Loudest(double seconds) {
    const int window = kRate / 20;
    std::vector<float> heard;
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      engine.Step(kFrame);
      auto x = engine.Module<AudioModule>().RenderLoopback(kRate / 60);
      heard.insert(heard.end(), x.begin(), x.end());
    }
    float loudest = 0;
    // The window moves on by a quarter of its length, 600 samples, so a short sound that straddles
    // two windows still falls almost whole into one of them.
    for (std::size_t at = 0; at + window <= heard.size(); at += window / 4) {
      double sum = 0;
      for (int k = 0; k < window; ++k) sum += static_cast<double>(heard[at + k]) * heard[at + k];
      loudest = std::max(loudest, static_cast<float>(std::sqrt(sum / window)));
    }
    return loudest;
  }
  // Waits (in real time) for the clips built off the main thread.
  void UntilReady(const std::vector<std::string>& clips) {
    for (int i = 0; i < 2000; ++i) {
      bool all = std::all_of(clips.begin(), clips.end(), [](const std::string& c) { return ClipLibrary::Get(c)->ready(); });
      if (all) break;
      Frames(1);
      engine.Module<AudioModule>().RenderLoopback(kRate / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Frames(3);
  }

  Engine engine;
  Store store;
  bool loaded = false;
  bool listening = false;
};

TEST(GamePlaySounds, EveryLevelHasItsAmbienceUnderTheMissionMusic) {
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    Mission m(level, false);
    ASSERT_TRUE(m.loaded);
    AudioSource& music = m.Source("GameManager/Music");
    AudioSource& ambience = m.Ambience();
    ASSERT_TRUE(music.clip);
    EXPECT_EQ(music.clip->name(), "music_mission");
    EXPECT_EQ(music.group, AudioGroup::Music);
    ASSERT_TRUE(ambience.clip);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ambience.clip->name().rfind("amb_", 0), 0u) << ambience.clip->name();
    EXPECT_TRUE(music.isPlaying()) << "music plays behind the briefing";
    EXPECT_TRUE(ambience.held()) << "the world waits behind the briefing";
    m.StartMission();
    // Read after the dialogs are closed, so the later comparison shows the position moving during
    // play and not a jump made by the start itself.
    const float at = ambience.time();
    m.Frames(5);
    EXPECT_FALSE(ambience.held());
    EXPECT_GT(ambience.time(), at) << "and sounds once the mission runs";
  }
}

TEST(GamePlaySounds, AHeadlessRunBuildsNoSound) {
  Mission m(0, false);
  ASSERT_TRUE(m.loaded);
  m.StartMission();
  // Two seconds of play, so that sounds set off by the running mission are covered as well as
  // those started by loading.
  m.Frames(120);
  EXPECT_EQ(ClipLibrary::SynthesisedCount(), 0);
}

TEST(GamePlaySounds, PauseSilencesTheWorldButNotItsButtons) {
  Mission m(0, true);
  if (!m.listening) GTEST_SKIP() << "OpenAL loopback not available";
  ASSERT_TRUE(m.loaded);
  m.StartMission();
  m.UntilReady({"amb_sea", "music_mission"});
  // The checks below are fractions of this level. At the least accepted value, 0.02, the pause
  // must stay under 0.0004 and the resumed game must rise above 0.01.
  const float playing = m.Loudest(0.5);
  ASSERT_GT(playing, 0.02f);

  m.Click("Canvas/PauseBtn");
  ASSERT_TRUE(m.engine.FindByPath("Canvas/PauseDialog")->activeSelf());
  EXPECT_TRUE(m.Ambience().held());
  EXPECT_FALSE(m.Source("GameManager/Music").isLive()) << "the mission music stops with the pause";
  m.Frames(10);
  EXPECT_LT(m.Loudest(0.5), playing * 0.02f) << "nothing of the world is heard while paused";
  // Not done through Click, whose two frames are stepped without being rendered. Loudest renders
  // the very frames in which the short click sounds.
  PointerRouter::ScriptClickPath("Canvas/PauseDialog/Box/SettingsBtn");
  EXPECT_GT(m.Loudest(0.1), 0.01f) << "a button under the pause dialog clicks";

  m.Click("Canvas/PauseDialog/SettingsPanel/Box/CloseBtn");
  m.Click("Canvas/PauseDialog/Box/ResumeBtn");
  // The pause stopped the music instead of holding it, so it has to start again before the level
  // is measured.
  m.UntilReady({"music_mission"});
  EXPECT_GT(m.Loudest(0.5), playing * 0.5f) << "resume brings the world and the music back";
}

TEST(GamePlaySounds, GunshotsAreLouderThanFootsteps) {
  Mission m(0, true);
  if (!m.listening) GTEST_SKIP() << "OpenAL loopback not available";
  ASSERT_TRUE(m.loaded);
  m.StartMission();
  // With music and ambience muted, each measurement below holds the one effect just triggered and
  // not the background.
  AudioListener::SetGroupMuted(AudioGroup::Music, true);
  m.Ambience().mute = true;
  m.Frames(2);
  auto player = m.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  ASSERT_TRUE(player);
  player->LeftFoot();
  const float left = m.Loudest(0.3);
  player->RightFoot();
  const float right = m.Loudest(0.3);
  player->bullets->gameObject().GetComponent<AudioSource>()->Play();
  const float shot = m.Loudest(0.5);
  // The mute belongs to the listener's group and not to this mission's objects, so it is lifted
  // before the ASSERT below can leave the test.
  AudioListener::SetGroupMuted(AudioGroup::Music, false);
  ASSERT_GT(left, 0.005f);
  // Twice the RMS amplitude is 20 * log10(2), about 6 dB. The floor on the left step keeps near
  // silence from meeting this ratio.
  EXPECT_GT(shot, 2.0f * std::max(left, right)) << "a shot stands 6 dB over a step";
}

TEST(GamePlaySounds, ThePlaneEngineRunsAndRisesWithItsSpeed) {
  Mission m(5, false);
  ASSERT_TRUE(m.loaded);
  GameObject* plane = m.engine.FindByPath("Levels/Level6/Plane");
  ASSERT_NE(plane, nullptr);
  AudioSource& engineSound = m.Source("Levels/Level6/Plane/EngineSound");
  ASSERT_TRUE(engineSound.clip);
  EXPECT_EQ(engineSound.clip->name(), "plane_engine");
  m.StartMission();
  EXPECT_TRUE(engineSound.isPlaying());
  const float idle = engineSound.pitch;
  // The speed is given straight to the body, so the pitch has to follow the actual velocity and
  // not a flight control, and has to do so within one frame.
  plane->GetComponent<Rigidbody>()->SetVelocity({0, 0, 25});
  m.Frames(1);
  EXPECT_GT(engineSound.pitch, idle + 0.3f) << "idle " << idle << ", at 25 m/s " << engineSound.pitch;
}

}  // namespace
