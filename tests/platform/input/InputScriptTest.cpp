// Input scripts drive a run: steps land in the frame whose unscaled time has
// reached them (also with game time frozen), every line is checked at load
// with its line number, and other layers can add verbs. A script's hands
// hold names as bound keys would; what an on-screen control makes of that is
// the interface's business (tests/platform/ui).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputBindings.h"

using namespace eng;

namespace {

// Runs small scripts against a real engine and looks at the frame in which each line takes effect.
// Text goes through Load, which parses it and attaches the script to the engine; from then on each
// Step of 1/60 s advances the run, and the tests read the results through InputBindings, Input and
// Application. A line at time t shows in frame t times 60, counted from 1, and a line at time 0
// shows in frame 1. The remaining tests cover loading: a single bad line refuses the whole script
// and names its place.
constexpr double kFrame = 1.0 / 60;

class InputScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Application::Reset();
  }
  void TearDown() override { Application::Reset(); }

  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(script.LoadText(text, "test.script", error)) << error;
    // Attached after parsing, and script time counts from here, so a test should not step the
    // engine between Load and its own frame count.
    script.Attach(engine);
  }

  // Frame numbers (1-based from the attach) in which `probe` held.
  template <class F>
  std::vector<int> FramesWhere(int frames, F probe) {
    // Steps first and asks afterwards, so the number i stands for the state the i-th step
    // produced.
    std::vector<int> out;
    for (int i = 1; i <= frames; ++i) {
      engine.Step(kFrame);
      if (probe()) out.push_back(i);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the script goes before the engine it was attached
  // to. Swapping these two lines would turn that round.
  Engine engine;
  InputScript script;
};

TEST_F(InputScriptTest, MovesAStickAxisAndPressesAButtonAtTheFramesItSays) {
  Load(R"(# stick right, then fire
0.5 axis Horizontal 0.8
1.0 press FireBullets   # held for half a second
1.5 release FireBullets
1.5 axis Horizontal 0
)");
  // Filled from index 0 while frames count from 1, so frame 30 is h[29].
  std::vector<float> h;
  std::vector<int> down, held, up;
  for (int i = 1; i <= 120; ++i) {
    engine.Step(kFrame);
    h.push_back(InputBindings::Axis("Horizontal"));
    if (InputBindings::Pressed("FireBullets")) down.push_back(i);
    if (InputBindings::Held("FireBullets")) held.push_back(i);
    if (InputBindings::Released("FireBullets")) up.push_back(i);
  }
  EXPECT_EQ(h[28], 0.0f);   // frame 29
  EXPECT_FLOAT_EQ(h[29], 0.8f);  // frame 30 = 0.5 s
  EXPECT_FLOAT_EQ(h[88], 0.8f);
  EXPECT_EQ(h[89], 0.0f);   // frame 90 = 1.5 s
  // Pressed at 1.0 s, which is frame 60, and released at 1.5 s, frame 90. The release frame no
  // longer counts as held, so the hold covers frames 60 to 89, thirty in all.
  EXPECT_EQ(down, (std::vector<int>{60}));
  EXPECT_EQ(up, (std::vector<int>{90}));
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held.front(), 60);
  EXPECT_EQ(held.back(), 89);
  EXPECT_TRUE(script.finished());
}

TEST_F(InputScriptTest, RunsOnUnscaledTimeWhileTheGameIsPaused) {
  engine.SetTimeScale(0);
  Load("0.25 tap Pause\n");
  auto frames = FramesWhere(30, [] { return InputBindings::Pressed("Pause"); });
  // 0.25 s at 60 frames a second is frame 15, although game time has not moved from 0, as the next
  // line checks.
  EXPECT_EQ(frames, (std::vector<int>{15}));
  EXPECT_EQ(engine.time(), 0.0);
}

TEST_F(InputScriptTest, TapPressesForOneFrame) {
  Load("0 tap GetInVehicle\n");
  auto held = FramesWhere(5, [] { return InputBindings::Held("GetInVehicle"); });
  // A single line both presses and releases: the name is held in frame 1 and free again from frame
  // 2 without a release line.
  EXPECT_EQ(held, (std::vector<int>{1}));
  EXPECT_TRUE(script.finished());
}

TEST_F(InputScriptTest, FeedsEngineKeysPointerAndQuit) {
  Load(R"(0 key Space down
0 mouse 640 180
0.1 button 0 down
0.1 mouse 660 180
0.2 key Space up
0.2 button 0 up
0.3 scroll -1
0.4 engineaxis "Mouse X" 0.5
0.5 quit
)");
  // Both lines at time 0 run in this one step, so the key and the pointer can be checked together.
  engine.Step(kFrame);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  // Canvas pixels, top-left, on the default 1280x720 screen: bottom-left 540.
  EXPECT_EQ(Input::mousePosition().x, 640.0f);
  EXPECT_EQ(Input::mousePosition().y, 540.0f);
  auto pressed = FramesWhere(10, [] { return Input::GetMouseButtonDown(0); });
  EXPECT_EQ(pressed, (std::vector<int>{5}));  // frames counted from 2: 0.1 s is frame 6
  // Eleven frames have passed. The pointer moved 20 pixels in frame 6, and such a movement counts
  // for that frame alone, so the axis is back at 0.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  // Collects two unlike events in one list to check their order as well: a marker of -1 for the
  // key going up at 0.2 s, then the wheel reading at 0.3 s, where one notch down reads as -0.1.
  std::vector<float> mx;
  for (int i = 0; i < 30; ++i) {
    engine.Step(kFrame);
    if (Input::GetKeyUp(KeyCode::Space)) mx.push_back(-1);
    if (Input::GetAxis("Mouse ScrollWheel") != 0) mx.push_back(Input::GetAxis("Mouse ScrollWheel"));
  }
  ASSERT_EQ(mx.size(), 2u);
  EXPECT_EQ(mx[0], -1.0f);
  EXPECT_FLOAT_EQ(mx[1], -0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.5f);  // held by engineaxis
  // The quit line at 0.5 s is frame 30 and the loop stepped on to frame 41: the request is a flag
  // for the caller and does not stop the engine.
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(InputScriptTest, BrokenScriptIsRefusedWithItsLineNumber) {
  struct Case {
    const char* text;
    const char* where;
    const char* why;
  };
  const Case cases[] = {
      {"0 press Fire\n\n# fine so far\nsoon press Fire\n", "bad.script:4:", "time"},
      {"0 press Fire\n1 jump\n", "bad.script:2:", "unknown verb \"jump\""},
      {"0 axis Horizontal\n", "bad.script:1:", "axis"},
      {"0 axis Horizontal lots\n", "bad.script:1:", "VALUE must be a number"},
      {"0 key Hyper down\n", "bad.script:1:", "unknown key"},
      {"0 key A sideways\n", "bad.script:1:", "down or up"},
      {"0 button 7 down\n", "bad.script:1:", "button"},
      {"0 press\n", "bad.script:1:", "press"},
      {"-1 press Fire\n", "bad.script:1:", "time"},
      {"0.5\n", "bad.script:1:", "missing verb"},
      {"0 press \"Fire\n", "bad.script:1:", "quote"},
      {"0 quit now\n", "bad.script:1:", "quit"},
  };
  for (const Case& c : cases) {
    // A new script for each case, so nothing from an earlier refusal can influence the next.
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.LoadText(c.text, "bad.script", error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST_F(InputScriptTest, ABrokenScriptRunsNothing) {
  std::string error;
  EXPECT_FALSE(script.LoadText("0 press FireBullets\n1 bogus\n", "x", error));
  script.Attach(engine);
  engine.Step(kFrame);
  EXPECT_FALSE(InputBindings::Held("FireBullets"));
}

TEST_F(InputScriptTest, LoadsFromAFileAndNamesTheFileInErrors) {
  std::string path = ::testing::TempDir() + "/input_script_test.txt";
  {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before Load opens the file.
    std::ofstream(path) << "0 press Fire\n0 axis \"Up/Down\" 1\n0 teleport\n";
  }
  std::string error;
  EXPECT_FALSE(script.Load(path, error));
  EXPECT_EQ(error.rfind(path + ":3:", 0), 0u) << error;
  EXPECT_FALSE(script.Load(path + ".missing", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  {
    std::ofstream(path) << "0 axis \"Up/Down\" -1\n";
  }
  // The same script object has failed to load twice by now, and a good file still loads into it.
  ASSERT_TRUE(script.Load(path, error)) << error;
  script.Attach(engine);
  engine.Step(kFrame);
  EXPECT_EQ(InputBindings::Axis("Up/Down"), -1.0f);
  std::remove(path.c_str());
}

// Read line by line: what stands at the path is looked at before it is read,
// a line is never longer than the reader takes, and what a message quotes
// from the file cannot add lines or drive the terminal.
TEST_F(InputScriptTest, FilesThatAreNotScriptsAreRefusedWithTheirOwnMessage) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "input_script_odd";
  // A pipe left over from an earlier run would make mkfifo fail, since it does not replace an
  // existing path.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.txt");
  // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
  // here, so a loader that opened before looking at the type would hang the test instead of
  // failing it.
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  // The second line comes to 5008 bytes, 8 before the run of x and 5000 in it, which is over the
  // limit of 4096.
  std::ofstream(dir / "long.txt") << "0 press Fire\n0 press " << std::string(5000, 'x') << "\n";
  std::ofstream(dir / "escape.txt") << "0 press Fire\n0 jump\x1b[2J\r\n";
  // The length is given by hand, 12 bytes with the NUL and the line end, because a string built
  // from the literal alone would stop at the NUL.
  std::ofstream(dir / "nul.txt") << std::string("0 press A\0B\n", 12);
  struct Case {
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"folder.txt", "folder.txt: cannot open input script: is a folder, not a file"},
      {"pipe.txt", "pipe.txt: cannot open input script: is a named pipe, not a file"},
      {"long.txt", "long.txt:2: line longer than 4096 bytes"},
      {"escape.txt", "escape.txt:2: unknown verb \"jump\\x1B[2J\""},
      {"nul.txt", "nul.txt:1: NUL byte in the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.Load((dir / c.file).string(), error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The escape byte has to appear as the four characters \x1B, and the carriage return in that
    // file must not reach the message either.
    EXPECT_EQ(error.find_first_of("\n\r\x1b"), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(InputScriptTest, RegisteredVerbsAreCheckedAtLoadAndRunAtTheirTime) {
  std::vector<std::string> ran;
  // The first function judges the arguments while the script loads, an empty string meaning they
  // are fine; the second does the work when the line's time comes. The loader puts the file, the
  // line and the verb in front of the reason it gets.
  InputScript::AddVerb(
      "testverb", [](const std::vector<std::string>& a) { return a.size() == 1 ? "" : "needs one word"; },
      [&ran](const std::vector<std::string>& a) { ran.push_back(a[0]); });
  std::string error;
  EXPECT_FALSE(script.LoadText("0 testverb\n", "v", error));
  EXPECT_EQ(error, "v:1: testverb: needs one word");
  // The quotes keep the space inside one argument, which the check for exactly one word depends
  // on. 0.05 s is three frames, so two steps must not run it yet.
  Load("0.05 testverb \"Canvas/Pause Btn\"\n");
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_TRUE(ran.empty());
  engine.Step(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"Canvas/Pause Btn"}));
}

TEST_F(InputScriptTest, StepsOutOfOrderAreSortedByTime) {
  // The later line is written first. Run in file order, the -0.5 would come last and stay; sorted,
  // it holds from frame 1 and gives way to 0.5 in frame 6. One step and six more make seven, so
  // that change has passed.
  Load("0.1 axis Vertical 0.5\n0 axis Vertical -0.5\n");
  engine.Step(kFrame);
  EXPECT_FLOAT_EQ(InputBindings::Axis("Vertical"), -0.5f);
  for (int i = 0; i < 6; ++i) engine.Step(kFrame);
  EXPECT_FLOAT_EQ(InputBindings::Axis("Vertical"), 0.5f);
}

}  // namespace
