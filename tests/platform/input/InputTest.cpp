// The two input layers as game code sees them frame by frame: engine keys and
// pointer axes, virtual buttons and axes with their one-frame edges, and reset
// of an on-screen button. No key reaches a virtual name by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"

using namespace eng;

namespace {

// Follows keys, pointer and virtual names through single frames. Simulated keys, pointer buttons
// and virtual button presses wait for the next engine.Step, which turns them into held, down and
// up states, so the tests alternate between changing input and stepping. Virtual axes and
// simulated engine axis values are read back without a step. The last tests stand outside the
// fixture and check a change of engine and the key names.
constexpr double kFrame = 1.0 / 60;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Application::Reset();
    engine.Step(kFrame);  // installs the input module through the first read below
    // Called for its side effect, and the result is dropped. The step after it is the first one
    // the installed module takes part in, so tests begin with input already running.
    Input::GetKey(KeyCode::A);
    engine.Step(kFrame);
  }
  void TearDown() override { Application::Reset(); }
  Engine engine;
};

// The three answers for one name in one frame, compared as a whole so that an unexpected edge
// fails too. A press reads true, true, false, and a release reads false, false, true.
struct Edges {
  bool held, down, up;
  bool operator==(const Edges&) const = default;
};

Edges Key(KeyCode k) { return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)}; }
Edges Virtual(const std::string& n) {
  return {VirtualInput::GetButton(n), VirtualInput::GetButtonDown(n), VirtualInput::GetButtonUp(n)};
}

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  Input::SimulateKey(KeyCode::Space, true);
  EXPECT_EQ(Key(KeyCode::Space), (Edges{false, false, false})) << "shows only from the next frame";
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::Space), (Edges{true, true, false}));
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::Space), (Edges{true, false, false}));
  Input::SimulateKey(KeyCode::Space, false);
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::Space), (Edges{false, false, true}));
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::Space), (Edges{false, false, false}));
}

TEST_F(InputTest, KeyPressAndReleaseBetweenFramesStillGivesOneDownFrame) {
  Input::SimulateKey(KeyCode::E, true);
  // The release has to wait for a frame of its own. Applied at once, it would cancel the press and
  // game code would never see the key go down.
  Input::SimulateKey(KeyCode::E, false);
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::E), (Edges{true, true, false}));
  engine.Step(kFrame);
  EXPECT_EQ(Key(KeyCode::E), (Edges{false, false, true}));
}

TEST_F(InputTest, EngineButtonsFollowTheirKeysAndPointerButtons) {
  Input::SimulateKey(KeyCode::LeftControl, true);
  engine.Step(kFrame);
  EXPECT_TRUE(Input::GetButton("Fire1"));
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  EXPECT_EQ(Input::GetAxis("Fire1"), 1.0f);
  // A second source of the same button while it is held is not a new press.
  Application::SetCursorLocked(true);
  Input::SimulateMouseButton(0, true);
  engine.Step(kFrame);
  // Control is still down, so the button was held already and the pointer adds no edge, although
  // the pointer button itself does report its press on the next line.
  EXPECT_FALSE(Input::GetButtonDown("Fire1"));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::SimulateKey(KeyCode::LeftControl, false);
  Input::SimulateMouseButton(0, false);
  engine.Step(kFrame);
  // The release edge comes once both sources are gone, which is why both are let go before the
  // same step.
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  EXPECT_EQ(Input::GetAxis("Fire1"), 0.0f);
  Input::SimulateMouseButton(1, true);
  engine.Step(kFrame);
  EXPECT_TRUE(Input::GetButton("Fire2"));
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_FALSE(Input::GetButton("NoSuchButton"));
  // With the cursor free a pointer button is a finger on the screen's
  // controls (a touch reads as one), not a trigger.
  Application::SetCursorLocked(false);
  engine.Step(kFrame);
  // The pointer button was never let go, as the next line shows; unlocking the cursor is enough to
  // take Fire2 away.
  EXPECT_FALSE(Input::GetButton("Fire2"));
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(InputTest, PointerAxesAreThisFramesMovementTimesATenth) {
  Input::SimulateMouseMove({100, 100});
  // Takes up the jump to (100, 100), so the movement measured next starts from there.
  engine.Step(kFrame);
  Input::SimulateMouseMove({130, 90});
  Input::SimulateMouseMove({120, 90});  // two moves in one frame add up
  Input::SimulateScroll(2);
  engine.Step(kFrame);
  // 30 to the right and 10 back make 20, which reads as 2. Down by 10 reads as -1, and two wheel
  // notches read as 0.2.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(Input::mousePosition().x, 120.0f);
  EXPECT_EQ(Input::mousePosition().y, 90.0f);
  engine.Step(kFrame);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
  // A simulated axis value holds until set back to 0.
  Input::SimulateAxis("Mouse X", 1.5f);
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.5f);
  Input::SimulateAxis("Mouse X", 0);
  // No step lies between setting 0 and this read: a simulated axis value acts at once, unlike a
  // simulated key.
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, HeldVirtualButtonIsPressedInExactlyOneFramePerPress) {
  std::vector<int> downFrames, upFrames;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.Step(kFrame);
      // Frames are noted by the engine's own count, so the expectations below are offsets from the
      // count taken before the first press.
      if (VirtualInput::GetButtonDown("FireMissile")) downFrames.push_back(static_cast<int>(engine.frameCount()));
      if (VirtualInput::GetButtonUp("FireMissile")) upFrames.push_back(static_cast<int>(engine.frameCount()));
    }
  };
  int start = static_cast<int>(engine.frameCount());
  VirtualInput::SetButtonDown("FireMissile");
  run(10);
  VirtualInput::SetButtonDown("FireMissile");  // still held: not a second press
  run(5);
  VirtualInput::SetButtonUp("FireMissile");
  run(3);
  VirtualInput::SetButtonDown("FireMissile");
  run(4);
  // The first press shows one frame after start. Ten and five held frames follow, so the release
  // shows at start + 16; three frames later the count is start + 18, and the second press shows at
  // start + 19.
  EXPECT_EQ(downFrames, (std::vector<int>{start + 1, start + 19}));
  EXPECT_EQ(upFrames, (std::vector<int>{start + 16}));
  EXPECT_TRUE(VirtualInput::GetButton("FireMissile"));
}

TEST_F(InputTest, ResetButtonReleasesAHeldButtonAndIsQuietForAReleasedOne) {
  VirtualInput::SetButtonDown("FireBullets");
  engine.Step(kFrame);
  engine.Step(kFrame);
  ASSERT_TRUE(VirtualInput::GetButton("FireBullets"));
  VirtualInput::ResetButton("FireBullets");
  engine.Step(kFrame);
  // A button that game code has already seen as held still gets its release edge, so code waiting
  // for the button to come up is not left hanging.
  EXPECT_EQ(Virtual("FireBullets"), (Edges{false, false, true}));
  engine.Step(kFrame);
  EXPECT_EQ(Virtual("FireBullets"), (Edges{false, false, false}));
  // Already up: no edge at all, and a press not yet seen is dropped too.
  VirtualInput::ResetButton("FireBullets");
  engine.Step(kFrame);
  EXPECT_EQ(Virtual("FireBullets"), (Edges{false, false, false}));
  VirtualInput::SetButtonDown("FireBullets");
  // This differs from SetButtonUp, which lets a press made before the step show for one frame, as
  // the next test checks. Reset discards it, so neither a press nor a release appears.
  VirtualInput::ResetButton("FireBullets");
  engine.Step(kFrame);
  EXPECT_EQ(Virtual("FireBullets"), (Edges{false, false, false}));
  VirtualInput::ResetButton("NeverSeen");  // unknown names are harmless
  engine.Step(kFrame);
  EXPECT_FALSE(VirtualInput::GetButton("NeverSeen"));
}

TEST_F(InputTest, QuickOnScreenTapBetweenFramesReadsAsOnePress) {
  VirtualInput::SetButtonDown("GetInVehicle");
  VirtualInput::SetButtonUp("GetInVehicle");
  engine.Step(kFrame);
  EXPECT_EQ(Virtual("GetInVehicle"), (Edges{true, true, false}));
  engine.Step(kFrame);
  EXPECT_EQ(Virtual("GetInVehicle"), (Edges{false, false, true}));
}

TEST_F(InputTest, VirtualAxesAreClampedToPlusMinusOne) {
  struct Case {
    float in, out;
  };
  // Numbers beyond the range go to the nearer end, but infinity goes to 0 like NaN and not to 1,
  // so a broken calculation leaves the axis at rest instead of at full deflection.
  for (Case c : {Case{2.0f, 1.0f}, Case{-3.5f, -1.0f}, Case{0.25f, 0.25f}, Case{-1.0f, -1.0f}, Case{NAN, 0.0f},
                 Case{INFINITY, 0.0f}}) {
    VirtualInput::SetAxis("Horizontal", c.in);
    EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), c.out) << "set " << c.in;
    // The raw reading equals the normal one straight after the set: no smoothing lies between
    // them.
    EXPECT_EQ(VirtualInput::GetAxisRaw("Horizontal"), c.out) << "set " << c.in;
  }
  EXPECT_EQ(VirtualInput::GetAxis("NoSuchAxis"), 0.0f);
}

// Keys mean nothing to the virtual layer: only an on-screen control standing
// for a name (and bound to the key) feeds it.
TEST_F(InputTest, KeysAloneFeedNoVirtualName) {
  for (KeyCode k : {KeyCode::Space, KeyCode::E, KeyCode::W, KeyCode::D}) Input::SimulateKey(k, true);
  engine.Step(kFrame);
  // These keys were chosen as ones a player would expect to drive such names, so a built-in
  // default mapping would show up here.
  for (const char* n : {"FireBullets", "GetInVehicle", "Throttle", "SteerRight"}) EXPECT_FALSE(VirtualInput::GetButton(n)) << n;
  for (const char* n : {"Horizontal", "Vertical"}) EXPECT_EQ(VirtualInput::GetAxis(n), 0.0f) << n;
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "the engine's own axes know no game name";
}

TEST(InputEngineTest, ANewEngineStartsWithNothingHeld) {
  Log::SetEcho(false);
  {
    Engine first;
    VirtualInput::SetButtonDown("FireBullets");
    Input::SimulateKey(KeyCode::W, true);
    first.Step(kFrame);
    // Makes sure the state really was held in the first engine; without this the checks on the
    // second one could pass for no reason.
    ASSERT_TRUE(VirtualInput::GetButton("FireBullets"));
  }
  Engine second;
  second.Step(kFrame);
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  // A second step catches a key that would come back one frame late. Neither the key nor the
  // button was ever released; the first engine simply ended while both were down.
  second.Step(kFrame);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

TEST(KeyCodeTest, NamesRoundTrip) {
  // Runs up to Count, so a key added to the enum without a name that leads back to it fails here.
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
    auto k = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
  }
  // Names are also found in lower case, a bare digit stands for the key in the number row, and an
  // unknown name gives None, which callers can tell from a real key.
  EXPECT_EQ(KeyCodeFromName("space"), KeyCode::Space);
  EXPECT_EQ(KeyCodeFromName("7"), KeyCode::Alpha7);
  EXPECT_EQ(KeyCodeFromName("Hyper"), KeyCode::None);
}

}  // namespace
