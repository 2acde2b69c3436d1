// A run recorded from what reached the input layer replays to the same input,
// frame for frame and bit for bit: keys and pointer buttons (also a press
// that came and went between two frames), the pointer and a locked pointer's
// motion, the wheel, fingers, the game controller and uneven frame lengths;
// the recording also carries where the run started (seed, store, screen).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputState.h"
#include "platform/render/Screen.h"
#include "platform/store/Store.h"

using namespace eng;

namespace {

// Everything a frame's input reads, as text, so frames compare exactly.
std::string Snapshot() {
  // Reads the values the last step fixed for the frame, such as frameDelta and frameScroll, and
  // not the pending ones, so it has to be called after Step.
  const auto& s = detail::InputState();
  std::ostringstream o;
  // Nine significant digits tell any two different float values apart; the stream's default of six
  // could print two unequal values alike and hide a difference.
  o.precision(9);
  for (int k = 1; k < detail::kKeyCount; ++k)
    if (s.cur[static_cast<size_t>(k)]) o << KeyCodeName(static_cast<KeyCode>(k)) << ' ';
  o << "| " << s.pointer.x << ' ' << s.pointer.y << ' ' << s.frameDelta.x << ' ' << s.frameDelta.y << " | "
    << s.frameScroll << " |";
  for (const Touch& t : s.frameTouches)
    o << ' ' << t.fingerId << ':' << static_cast<int>(t.phase) << ':' << t.position.x << ',' << t.position.y << ':'
      << t.deltaPosition.x << ',' << t.deltaPosition.y;
  // Five controller fields are compared, which covers the ones PlayerHands changes to something
  // other than zero. A further field used there has to be added here, or a replay that loses it
  // would still pass.
  o << " | " << s.pad.connected << s.pad.a << s.pad.start << ' ' << s.pad.leftX << ' ' << s.pad.rightTrigger;
  return o.str();
}

// The devices as a player works them, frame by frame, written straight into
// the raw state as the window's event handling does.
void PlayerHands(int frame) {
  // Called just before the step of the same number, so what is written for frame 3 appears in the
  // fourth snapshot, counted from 0.
  auto& s = detail::InputState();
  if (frame == 3) detail::SetDeviceKey(KeyCode::W, true);
  if (frame == 5) {  // tapped between two frames
    detail::SetDeviceKey(KeyCode::Space, true);
    detail::SetDeviceKey(KeyCode::Space, false);
  }
  if (frame == 20) detail::SetDeviceKey(KeyCode::W, false);
  if (frame >= 6 && frame < 12) {
    // Position and motion are separate fields and are kept in agreement here: x goes from 518.85
    // in frame 6 to 534.35 in frame 11, 3.1 a frame, and the same 3.1 is added to the pending
    // motion.
    s.pointer = {500.25f + 3.1f * frame, 300.5f};
    s.pendingDelta = s.pendingDelta + Vector2{3.1f, 0.0f};
  }
  if (frame == 8) detail::SetDeviceKey(KeyCode::Mouse0, true);
  if (frame == 10) detail::SetDeviceKey(KeyCode::Mouse0, false);
  // A replay that worked motion out from pointer positions would lose these four frames, as the
  // position stands still.
  if (frame >= 14 && frame < 18) s.pendingDelta = s.pendingDelta + Vector2{-7.0f, 2.5f};  // locked: no movement, motion
  if (frame == 15) s.pendingScroll += 1;
  // The map key, 77, is not the number the touch itself carries, 0; the second finger has 12 and
  // 1. Snapshot prints the touch's own number.
  if (frame == 22) s.touches[77] = {0, {100.3f, 200.7f}, {}, Touch::Phase::Began};
  if (frame == 23) {
    Touch& t = s.touches[77];
    t.deltaPosition = {4.4f, -1.1f};
    // The move matches its delta: 100.3 + 4.4 is 104.7 and 200.7 - 1.1 is 199.6. A second finger
    // lands in this same frame, so two touches overlap until frame 26.
    t.position = {104.7f, 199.6f};
    t.phase = Touch::Phase::Moved;
    s.touches[12] = {1, {900.0f, 100.0f}, {}, Touch::Phase::Began};
  }
  if (frame == 26) s.touches[77].phase = Touch::Phase::Ended;
  if (frame == 28) s.touches[12].phase = Touch::Phase::Ended;
  if (frame == 30) s.pad = {true, 0.37f, 0, 0, 0, 0, 0.8f, true};
  if (frame == 33) s.pad.start = true;
  if (frame == 34) s.pad = {};
}

// The order of the tests decides where both apply: frame 10 leaves 3 when divided by 7 and lasts
// 1/24 although it is also a multiple of 5. Frame 5 lasts 0.0123 and frame 6 lasts 1/61.
double FrameLength(int frame) { return frame % 7 == 3 ? 1.0 / 24 : frame % 5 == 0 ? 0.0123 : 1.0 / 61; }

class InputRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Application::Reset();
    Application::SetHeadless(true);
    // The process id keeps test processes that run at the same time off each other's recording.
    path = (std::filesystem::temp_directory_path() / ("recorder-" + std::to_string(::getpid()) + ".txt")).string();
  }
  void TearDown() override {
    // The current store is a static pointer to an object a test keeps on its stack, so it must not
    // stay set after the test. The screen size is static as well and one test changes it.
    Store::SetCurrent(nullptr);
    Screen::SetSize(1280, 720);
    std::filesystem::remove(path);
    Application::Reset();
  }
  std::string path;
};

TEST_F(InputRecorderTest, AReplayFeedsEveryFrameTheInputTheRecordedRunHad) {
  constexpr int kFrames = 40;
  std::vector<std::string> recorded;
  {
    Engine engine;
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    recorder.Attach(engine, {7, "Somewhere"});
    for (int f = 0; f < kFrames; ++f) {
      PlayerHands(f);
      // FrameLength(0) would be 0.0123. The first frame takes 1/60 instead, because that is what
      // the replay loop falls back to as long as the script gives no frame time.
      engine.Step(f == 0 ? 1.0 / 60 : FrameLength(f));
      recorded.push_back(Snapshot());
    }
    // Called while the engine is still alive and before the file is read back; the closing quit
    // that ends the replay has to be in the recording by then.
    recorder.Finish();
  }
  // Wipes what the recorded run left behind, such as the last pointer position, so that the replay
  // has to bring it about itself.
  detail::ResetInputState();

  Engine engine;
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(path, error)) << error;
  EXPECT_EQ(script.startScene(), "Somewhere");
  // Setup comes before Attach and both before the first step, so the run's starting state is in
  // place when the first recorded input arrives.
  script.ApplySetup(engine);
  script.Attach(engine);
  std::vector<std::string> replayed;
  for (int f = 0; f < kFrames && !Application::quitRequested(); ++f) {
    double dt = script.frameTime() > 0 ? script.frameTime() : 1.0 / 60;
    // Compared as float, so the recording has to reproduce a frame length to float precision and
    // not to the last bit of a double.
    EXPECT_EQ(static_cast<float>(dt), static_cast<float>(f == 0 ? 1.0 / 60 : FrameLength(f))) << "frame " << f;
    engine.Step(dt);
    replayed.push_back(Snapshot());
  }
  // Both runs can reach 40 frames at most, so a quit replayed too early shows as a shorter list.
  // The check after the loop rules out the opposite case, in which the loop merely ran out and no
  // quit came.
  ASSERT_EQ(replayed.size(), recorded.size()) << "the replay ends with the run, by its closing quit";
  for (size_t f = 0; f < recorded.size(); ++f) EXPECT_EQ(replayed[f], recorded[f]) << "frame " << f;
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(InputRecorderTest, TheRecordingStartsWhereTheRunDid) {
  const std::string storePath = path + ".store.json";
  {
    Store store(storePath);
    Store::SetCurrent(&store);
    store.SetInt("CurrentLevel", 4);
    store.SetInt("Coins", -20);
    Screen::SetSize(1600, 720);
    Engine engine;
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, error));
    recorder.Attach(engine, {99, "GamePlay"});
    engine.Step(1.0 / 60);
    recorder.Finish();
    Store::SetCurrent(nullptr);
  }
  // Back to the usual size, so that the width of 1600 found later can come from nothing but the
  // recording.
  Screen::SetSize(1280, 720);
  Store other(storePath + ".other");
  Store::SetCurrent(&other);
  // A value the recorded run did not have. It must be gone after ApplySetup, which shows that the
  // store's content is replaced and not merged.
  other.SetInt("UnlockLevels", 9);
  Engine first, second;
  first.Seed(99);
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(path, error)) << error;
  EXPECT_TRUE(script.setsStore());
  script.ApplySetup(second);
  EXPECT_EQ(other.Snapshot(), (std::map<std::string, int>{{"Coins", -20}, {"CurrentLevel", 4}}))
      << "the store as it was, nothing of the replay's own";
  EXPECT_EQ(Screen::width(), 1600);
  // One engine is seeded here by hand with 99 and the other by the script, so equal first numbers
  // mean the recorded seed was applied.
  EXPECT_EQ(first.random()(), second.random()()) << "the same random numbers";
  std::filesystem::remove(storePath + ".other");
}

TEST_F(InputRecorderTest, StartLinesOnlyAtTimeZeroAndBadRecordedLinesAreRefused) {
  struct Case {
    const char* line;
    const char* why;
  };
  // The store value is a whole number but too large for a 32-bit int. A frame time of 0 is
  // refused, which leaves a reading of 0 free to mean that none was given, as the replay loop
  // above takes it.
  const Case cases[] = {
      {"1 seed 5", "only at time 0"},
      {"2 store \"Coins\" 5", "only at time 0"},
      {"0 store Coins 99999999999", "VALUE must be a whole number"},
      {"0 touch 3 lifted 1 2 0 0", "expected began, moved or ended"},
      {"0 touch 64 began 1 2 0 0", "ID must be a whole number"},
      {"0 pointer 1 2 3", "expected pointer X Y DX DY"},
      {"0 pad turbo 1", "unknown game controller field"},
      {"0 frametime 0", "above 0"},
      {"0 screen 0 720", "W must be a whole number"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.LoadText(c.line, "rec", error)) << c.line;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(InputRecorder().Open("/no/such/folder/rec.txt", error));
  EXPECT_NE(error.find("/no/such/folder/rec.txt"), std::string::npos);
}

}  // namespace
