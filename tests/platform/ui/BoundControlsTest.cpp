// On-screen controls standing for bound names: a key (or a scripted hand)
// presses the control of its name exactly as a finger would, in the frame
// the key goes down, and does nothing while that control is hidden or
// covered by something in front of it.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputScript.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/BoundAxes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchStick.h"
#include "platform/ui/TouchThrottle.h"

namespace eng {
namespace {

// Sixty of these steps make one second, which the lever test relies on to compare travel with a
// speed per second.
constexpr double kDt = 1.0 / 60;

// The names here must match those the controls feed: "Fire" is set as a buttonName, while the
// stick feeds Horizontal and Vertical without being told to. Fire has both a key and a pointer
// button, so the same control can be tried with either. "Look X" is quoted because it holds a
// space.
constexpr const char* kBindings = R"(
button Fire keys=Space pointer=Mouse0
axis Horizontal negative=A positive=D
axis Vertical negative=S positive=W
axis Lever negative=F positive=R
axis "Look X" negative=J positive=L
)";

class BoundControlsTest : public ::testing::Test {
 public:
  // Input, bindings, screen size and cursor lock are static state shared by all tests in the
  // process, so they are put in a known state before anything is built. If the bindings fail to
  // parse, the fatal assertion ends SetUp and gtest does not run the test body.
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetSize(1280, 720);
    Application::Reset();
    Input::ResetAll();
    VirtualInput::ResetAll();
    std::string error;
    ASSERT_TRUE(InputBindings::LoadText(kBindings, "test", error)) << error;
    canvas = &engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    engine.Step(kDt);
  }
  // Bindings left loaded would keep turning keys into presses in later tests. This runs before the
  // engine member is destroyed.
  void TearDown() override {
    InputBindings::Clear();
    Input::ResetAll();
    VirtualInput::ResetAll();
    Application::Reset();
  }
  // Takes a top-left corner with y growing downwards. Anchors and pivot sit at the parent's
  // top-left corner, where positions grow upwards, hence the negated y. Element("Fire", 1000, 500,
  // 150, 150) spans 1000 to 1150 by 500 to 650, so its centre is (1075, 575).
  GameObject& Element(const std::string& name, float x, float y, float w, float h) {
    GameObject& go = engine.CreateObject(name, &canvas->transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.anchoredPosition = {x, -y};
    rt.sizeDelta = {w, h};
    return go;
  }
  // Steps one frame after the change, so a check right after it reads the very frame in which the
  // key moved. To move two keys in one frame, call Input::SimulateKey for the first and Key for
  // the last.
  void Key(KeyCode k, bool down) {
    Input::SimulateKey(k, down);
    engine.Step(kDt);
  }
  Engine engine;
  GameObject* canvas = nullptr;
};

TEST_F(BoundControlsTest, AKeyPressesTheShownButtonInTheSameFrameAndNothingElse) {
  GameObject& fire = Element("Fire", 1000, 500, 150, 150);
  fire.AddComponent<TouchButton>().buttonName = "Fire";
  Key(KeyCode::Space, true);
  EXPECT_TRUE(VirtualInput::GetButtonDown("Fire")) << "read in the frame the key went down";
  EXPECT_TRUE(fire.GetComponent<TouchButton>()->held()) << "the button shows pressed";
  Key(KeyCode::Space, false);
  EXPECT_TRUE(VirtualInput::GetButtonUp("Fire"));

  // The arrange step is a plain function pointer, so its lambdas can capture nothing and get the
  // fixture and the button as arguments.
  struct Case {
    const char* state;
    void (*arrange)(BoundControlsTest&, GameObject&);
  };
  // Order matters: the dialog of the covering case is never removed, so that case has to stay
  // last.
  const Case cases[] = {
      {"hidden", [](BoundControlsTest&, GameObject& b) { b.SetActive(false); }},
      {"covered by a panel in front", [](BoundControlsTest& t, GameObject&) {
         t.Element("Dialog", 0, 0, 1280, 720).AddComponent<Image>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    c.arrange(*this, fire);
    Key(KeyCode::Space, true);
    EXPECT_FALSE(VirtualInput::GetButton("Fire"));
    Key(KeyCode::Space, false);
    // Undoes the hidden case, so that in the next one the covering panel is the sole reason for
    // the key to do nothing.
    fire.SetActive(true);
  }
}

TEST_F(BoundControlsTest, KeyAndFingerHoldsDoNotReleaseEachOther) {
  GameObject& fire = Element("Fire", 1000, 500, 150, 150);
  fire.AddComponent<TouchButton>().buttonName = "Fire";
  PointerRouter::PointerDown(1, PointerRouter::CanvasToScreen({1075, 575}));
  Key(KeyCode::Space, true);
  Key(KeyCode::Space, false);
  EXPECT_TRUE(VirtualInput::GetButton("Fire")) << "the finger still holds it";
  EXPECT_FALSE(VirtualInput::GetButtonUp("Fire"));
  // Hiding the button while a key holds it lets go, and the key held on
  // once it is back presses it again.
  Key(KeyCode::Space, true);
  // The finger leaves while the key is still down, so the key alone holds the button when it is
  // hidden.
  PointerRouter::PointerUp(1, PointerRouter::CanvasToScreen({1075, 575}));
  fire.SetActive(false);
  engine.Step(kDt);
  EXPECT_FALSE(VirtualInput::GetButton("Fire"));
  fire.SetActive(true);
  engine.Step(kDt);
  engine.Step(kDt);
  EXPECT_TRUE(VirtualInput::GetButton("Fire"));
}

TEST_F(BoundControlsTest, PointerButtonsCountOnlyWhileTheCursorIsLocked) {
  Element("Fire", 1000, 500, 150, 150).AddComponent<TouchButton>().buttonName = "Fire";
  // An unlocked click elsewhere is a finger on the screen, not the trigger.
  Input::SimulateMouseMove({100, 100});
  // The pointer at x 100 is far from the button, which starts at x 1000, so a press could come
  // from the binding alone.
  Key(KeyCode::Mouse0, true);
  EXPECT_FALSE(VirtualInput::GetButton("Fire"));
  // No new click is sent: the pointer button is still down from before and starts to count once
  // the cursor is locked.
  Application::SetCursorLocked(true);
  engine.Step(kDt);
  EXPECT_TRUE(VirtualInput::GetButton("Fire"));
  Key(KeyCode::Mouse0, false);
  EXPECT_FALSE(VirtualInput::GetButton("Fire"));
}

TEST_F(BoundControlsTest, KeysPushTheShownStickOneAxisEachAndAFingerWins) {
  GameObject& go = Element("Stick", 100, 500, 200, 200);
  auto& stick = go.AddComponent<TouchStick>();
  // Not stepped here, so W and D go down in the same frame.
  Input::SimulateKey(KeyCode::W, true);
  Key(KeyCode::D, true);
  // Exact 1 on both axes shows that the keys are not scaled to a unit circle, which would give
  // about 0.71 on each.
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 1.0f) << "a diagonal passes a switch at 0.8";
  EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(stick.value().x, 1.0f) << "the knob shows it";
  PointerRouter::PointerDown(1, PointerRouter::CanvasToScreen({150, 600}));  // half left
  engine.Step(kDt);
  // The stick's centre is (200, 600) and its reach 100, so a finger 50 to the left reads -0.5 even
  // though D still asks for 1.
  EXPECT_NEAR(VirtualInput::GetAxis("Horizontal"), -0.5f, 1e-5);
  PointerRouter::PointerUp(1, PointerRouter::CanvasToScreen({150, 600}));
  engine.Step(kDt);
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 1.0f) << "the keys still held take over again";
  Input::SimulateKey(KeyCode::W, false);
  Key(KeyCode::D, false);
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
  go.SetActive(false);
  Key(KeyCode::A, true);
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f) << "a hidden stick takes no key";
}

TEST_F(BoundControlsTest, LeverKeysMoveTheThrottleAtItsSpeedAndTheLookPanelFeedsItsAxes) {
  auto& lever = Element("Lever", 1200, 300, 60, 400).AddComponent<TouchThrottle>();
  lever.keyAxisName = "Lever";
  lever.keySpeed = 0.5f;
  GameObject& panel = Element("Panel", 300, 0, 600, 400);
  panel.AddComponent<Image>();
  panel.AddComponent<BoundAxes>().axisNames = {"Look X"};
  Input::SimulateKey(KeyCode::L, true);
  Key(KeyCode::R, true);
  // Key already ran one frame with R down, so 59 more make 60, one second at 0.5 per second. The
  // tolerance of 0.02 is a little over two frames of travel.
  for (int i = 0; i < 59; ++i) engine.Step(kDt);
  EXPECT_NEAR(lever.value, 0.5f, 0.02f) << "half the range in a second";
  EXPECT_EQ(VirtualInput::GetAxis("Look X"), 1.0f);
  Key(KeyCode::R, false);
  // Read after the frame of the release, so the comparison covers what happens once the key is up.
  const float held = lever.value;
  // L stays down here, so the axis can fall to 0 only because the panel is hidden.
  panel.SetActive(false);
  engine.Step(kDt);
  EXPECT_EQ(lever.value, held) << "the lever stays where the key left it";
  EXPECT_EQ(VirtualInput::GetAxis("Look X"), 0.0f) << "a hidden panel lets go of its axis";
  Key(KeyCode::L, false);
}

TEST_F(BoundControlsTest, ScriptHandsGoThroughTheControlsToo) {
  GameObject& fire = Element("Fire", 1000, 500, 150, 150);
  fire.AddComponent<TouchButton>().buttonName = "Fire";
  Element("Stick", 100, 500, 200, 200).AddComponent<TouchStick>();
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.LoadText("0 tap Fire\n0 axis Horizontal -0.4\n0.2 tap Fire\n", "s", error)) << error;
  fire.SetActive(false);
  script.Attach(engine);
  int presses = 0;
  // Twenty frames last about 0.33 seconds, enough to reach the tap at 0.2. The button appears at
  // frame 5, about 0.08 seconds in, after the first tap and before the second.
  for (int i = 0; i < 20; ++i) {
    if (i == 5) fire.SetActive(true);
    engine.Step(kDt);
    if (VirtualInput::GetButtonDown("Fire")) ++presses;
  }
  EXPECT_EQ(presses, 1) << "the tap on the hidden button came to nothing, the later one pressed it";
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.4f);
  // The engine belongs to the fixture and outlives this local script, so the script is detached
  // before it goes out of scope.
  script.Detach();
}

}  // namespace
}  // namespace eng
