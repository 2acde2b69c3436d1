// Interface widgets driven the way a player drives them: pointer presses and
// drags at screen positions, on small canvases built in code. Asserts on what
// the game sees (bound operations called, virtual input values).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchStick.h"
#include "platform/ui/TouchThrottle.h"
#include "platform/ui/UIModule.h"

namespace eng {

// A scene component whose operations record how they were called.
class UIRecorder : public Component, public IDragHandler {
 public:
  // One entry per call, with the argument as text. Tests compare the whole list, so a missing,
  // repeated or reordered call fails them.
  std::vector<std::string> calls;
  // Both OnDrag and Moved add to this, so a recorder reached by both routes counts each movement
  // twice.
  Vector2 dragSum;
  // Counts OnDrag calls alone; calls of the bound operation show in the list instead.
  int drags = 0;
  void Ping() { calls.push_back("Ping"); }
  void Hit(int v) { calls.push_back("Hit " + std::to_string(v)); }
  // std::to_string writes a float with six decimals, which is why tests expect texts such as
  // "Scale 0.500000".
  void Scale(float v) { calls.push_back("Scale " + std::to_string(v)); }
  void Flag(bool v) { calls.push_back(std::string("Flag ") + (v ? "true" : "false")); }
  void Say(std::string v) { calls.push_back("Say " + v); }
  // A bound operation without an argument has to ask the router which event is being delivered.
  // With no current event the call is still recorded, but no movement is added.
  void Moved() {
    if (const PointerEventData* e = PointerRouter::currentEvent()) dragSum += e->delta;
    calls.push_back("Moved");
  }
  void OnDrag(const PointerEventData& e) override {
    dragSum += e.delta;
    ++drags;
  }
  // These strings are what a binding gives as "op". An operation missing here cannot be bound by
  // name, and one renamed here must be renamed in the JSON of the tests too.
  static void Reflect(ClassBuilder<UIRecorder>& b) {
    b.Op("Ping", &UIRecorder::Ping);
    b.Op("Hit", &UIRecorder::Hit);
    b.Op("Scale", &UIRecorder::Scale);
    b.Op("Flag", &UIRecorder::Flag);
    b.Op("Say", &UIRecorder::Say);
    b.Op("Moved", &UIRecorder::Moved);
  }
};
// Makes the class known under the name that bindings write after the bar, as in
// "@/Target|UIRecorder".
ENG_COMPONENT(UIRecorder, 0);

namespace {

constexpr double kDt = 1.0 / 60;

// Holds one canvas for the widgets and a recorder outside it for their bindings to call. Tests
// place widgets with Element or MakeButton, drive them through the mouse helpers or the pointer
// router, then read the recorder or VirtualInput.
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // Some tests look for a message in the log, so messages of earlier tests must be gone.
    Log::Clear();
    Screen::SetSize(1280, 720);
    Input::ResetAll();
    VirtualInput::ResetAll();
    canvasObj = &engine.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    // A root object, not a child of the canvas, so bindings reach it by the absolute path
    // "@/Target".
    target = &engine.CreateObject("Target").AddComponent<UIRecorder>();
    engine.Step(kDt);
  }
  void TearDown() override {
    Input::ResetAll();
    VirtualInput::ResetAll();
    // Some tests enlarge the screen, and its size is static state that would carry over into
    // whatever runs next.
    Screen::SetSize(1280, 720);
  }

  // Element at a top-left canvas rect.
  GameObject& Element(const std::string& name, float x, float y, float w, float h, Transform* parent = nullptr) {
    // Without a parent the element goes onto the fixture's canvas. With one, x and y count from
    // that parent's top-left corner, not from the canvas.
    GameObject& go = engine.CreateObject(name, parent ? parent : &canvasObj->transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.anchoredPosition = {x, -y};
    rt.sizeDelta = {w, h};
    return go;
  }
  // The bindings must be valid, because the error text SetJson returns is not looked at here.
  // Tests that care about that text call SetJson themselves.
  Button& MakeButton(const std::string& name, float x, float y, float w, float h, const std::string& bindings) {
    GameObject& go = Element(name, x, y, w, h);
    go.AddComponent<Image>();
    auto& b = go.AddComponent<Button>();
    SetJson(b, "onClick", bindings);
    return b;
  }
  // Sets a field the way the scene loader does, from JSON text.
  static std::string SetJson(Component& c, const std::string& field, const std::string& json) {
    // Looks the field up by its reflected name and hands the JSON to that field's own reader, so
    // this works just for fields that have one. The result is the reader's error text, empty when
    // the value was accepted.
    const FieldInfo* f = c.classInfo().FindField(field);
    EXPECT_TRUE(f && f->customRead) << field;
    return f->customRead(c, json);
  }

  // A mouse press and release at a top-left canvas point, as the input layer
  // delivers it (shows from the next frame).
  void MouseTo(float x, float y) {
    // Mouse input counts y from the bottom of the window, so canvas point (150, 120) is sent as
    // (150, 600). The fixed 720 ties this helper to the 1280x720 screen of SetUp; tests that
    // resize the screen go through PointerRouter::CanvasToScreen instead.
    Input::SimulateMouseMove({x, 720 - y});
    engine.Step(kDt);
  }
  void MouseButton(bool down) {
    // Acts wherever the last MouseTo left the pointer, so move first.
    Input::SimulateMouseButton(0, down);
    engine.Step(kDt);
  }
  void ClickAt(float x, float y) {
    // Move, press and release each get a frame of their own, so a click takes three frames.
    MouseTo(x, y);
    MouseButton(true);
    MouseButton(false);
  }

  // A change to the interface and the front element then expected at a point.
  struct HitStep {
    const char* what;
    // A std::function, since the changes capture widgets of the test by reference.
    std::function<void()> change;
    // In canvas units with y downwards, as the hit test takes it, so no conversion for the window
    // is needed.
    Vector2 at;
    const char* expect;  // null: nothing there
  };
  // Applies each change and asks the hit test, with a frame between the two
  // or (stepFrames false) within the same frame.
  void ExpectHits(const std::vector<HitStep>& steps, bool stepFrames) {
    // Steps build on one another: each change stays in force for those after it, so moving or
    // removing one alters what the later ones expect.
    for (const HitStep& s : steps) {
      s.change();
      if (stepFrames) engine.Step(kDt);
      GameObject* hit = PointerRouter::HitTest(s.at);
      // A null on either side becomes "(none)", so a miss can be compared and printed like a name.
      EXPECT_EQ(hit ? hit->name() : std::string("(none)"), s.expect ? s.expect : "(none)") << s.what;
    }
  }
  Engine engine;
  GameObject* canvasObj = nullptr;
  // Points at a component that lives in the engine; the fixture does not own it.
  UIRecorder* target = nullptr;
};

// ---------------------------------------------------------------- layout

TEST_F(UITest, RectLayoutFollowsAnchorsPivotAndParents) {
  // Anchors pick a part of the parent, the size is added to that part, and the pivot is the point
  // of the element that the position moves. For the stretched case the width is 1280 - 20 = 1260,
  // which leaves 10 on each side. For the corner case the bottom edge is 20 above 720, at 700, and
  // a height of 40 puts the top at 660.
  struct Case {
    const char* what;
    Vector2 amin, amax, pivot, pos, size;
    UIRect want;
  } cases[] = {
      {"centred default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {590, 310, 100, 100}},
      {"bottom-left corner, moved up-right", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}, {10, 660, 50, 40}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60}, {0, 5, 1280, 60}},
  };
  for (const auto& c : cases) {
    GameObject& go = engine.CreateObject(c.what, &canvasObj->transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = c.amin;
    rt.anchorMax = c.amax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.pos;
    rt.sizeDelta = c.size;
    // Asked for without stepping a frame, so the rect has to follow from the fields as they stand
    // now.
    UIRect r = rt.canvasRect();
    EXPECT_FLOAT_EQ(r.x, c.want.x) << c.what;
    EXPECT_FLOAT_EQ(r.y, c.want.y) << c.what;
    EXPECT_FLOAT_EQ(r.w, c.want.w) << c.what;
    EXPECT_FLOAT_EQ(r.h, c.want.h) << c.what;
  }
  // Nested: a child filling the right half of a 200x100 panel at (100, 50).
  GameObject& panel = Element("Panel", 100, 50, 200, 100);
  GameObject& child = engine.CreateObject("Half", &panel.transform());
  auto& rt = child.AddComponent<RectTransform>();
  rt.anchorMin = {0.5f, 0};
  rt.anchorMax = {1, 1};
  // A size of zero on a stretched element means no margin, so it fills its anchors exactly: the
  // right half of x 100 to 300 is 200 to 300.
  rt.sizeDelta = {0, 0};
  UIRect r = rt.canvasRect();
  EXPECT_FLOAT_EQ(r.x, 200);
  EXPECT_FLOAT_EQ(r.y, 50);
  EXPECT_FLOAT_EQ(r.w, 100);
  EXPECT_FLOAT_EQ(r.h, 100);
}

TEST_F(UITest, CanvasScalesWithTheWindow) {
  GameObject& go = Element("Box", 100, 100, 200, 50);
  // No frame is stepped after the resize; scale and rects must answer for the new size at once.
  Screen::SetSize(2560, 1440);
  EXPECT_FLOAT_EQ(Canvas::scaleFactor(), 2.0f);
  UIRect s = go.GetComponent<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(s.x, 200);
  EXPECT_FLOAT_EQ(s.w, 400);
  // A wider window keeps proportions: canvas units stay square.
  Screen::SetSize(1920, 720);
  Vector2 size = Canvas::canvasSize();
  EXPECT_NEAR(size.x / size.y, 1920.0f / 720.0f, 1e-4);
  // The width grew by 1.5 and the height by 1, and the scale is the geometric mean of the two,
  // about 1.22. The canvas then measures about 1568 by 588 units.
  EXPECT_NEAR(Canvas::scaleFactor(), std::sqrt(1.5f), 1e-5);
}

// ---------------------------------------------------------------- buttons

TEST_F(UITest, ClickCallsBoundOperationOnceWithItsFixedArgument) {
  // The JSON type of the argument has to suit the operation, and a whole number is accepted for a
  // float. The last case names no class, so the operation is found on the object itself.
  struct Case {
    const char* bindings;
    const char* want;
  } cases[] = {
      {R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":3}])", "Hit 3"},
      {R"([{"target":"@/Target|UIRecorder","op":"Scale","arg":0.5}])", "Scale 0.500000"},
      {R"([{"target":"@/Target|UIRecorder","op":"Scale","arg":2}])", "Scale 2.000000"},
      {R"([{"target":"@/Target|UIRecorder","op":"Flag","arg":true}])", "Flag true"},
      {R"([{"target":"@/Target|UIRecorder","op":"Say","arg":"héllo $5"}])", "Say héllo $5"},
      {R"([{"target":"@/Target","op":"Ping"}])", "Ping"},
  };
  for (const auto& c : cases) {
    target->calls.clear();
    Button& b = MakeButton("Btn", 100, 100, 200, 80, c.bindings);
    ClickAt(150, 120);
    EXPECT_EQ(target->calls, std::vector<std::string>{c.want}) << c.bindings;
    // Removed at once, so the next case's button at the same place does not share the spot with
    // this one.
    engine.DestroyImmediate(b.gameObject());
  }
}

TEST_F(UITest, ListenersRunAfterBindingsAndARelativeTargetIsFound) {
  GameObject& panel = Element("Panel", 0, 0, 400, 400);
  GameObject& btnObj = Element("Btn", 10, 10, 100, 100, &panel.transform());
  btnObj.AddComponent<Image>();
  auto& rec = engine.CreateObject("Rec", &panel.transform()).AddComponent<UIRecorder>();
  auto& b = btnObj.AddComponent<Button>();
  // The path is relative to the button's own object: one step up to Panel, then its child Rec.
  ASSERT_EQ(SetJson(b, "onClick", R"([{"target":"@../Rec|UIRecorder","op":"Hit","arg":7}])"), "");
  b.AddListener([&] { rec.calls.push_back("listener"); });
  ClickAt(50, 50);
  // The listener writes into the same list as the binding, which is what makes their order
  // visible.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Hit 7", "listener"}));
}

TEST_F(UITest, NonInteractableInactiveOrDisabledButtonsTakeNoClick) {
  const char* bind = R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":1}])";
  // Each state is put back before the next one is tried, so every refusal has a single cause.
  Button& b = MakeButton("Btn", 100, 100, 200, 80, bind);
  b.interactable = false;
  ClickAt(150, 120);
  EXPECT_TRUE(target->calls.empty());
  b.interactable = true;
  b.gameObject().SetActive(false);
  ClickAt(150, 120);
  EXPECT_TRUE(target->calls.empty());
  b.gameObject().SetActive(true);
  b.SetEnabled(false);
  ClickAt(150, 120);
  EXPECT_TRUE(target->calls.empty());
  b.Click();  // code calling it is held to the same rule
  EXPECT_TRUE(target->calls.empty());
  b.SetEnabled(true);
  ClickAt(150, 120);
  // Exactly one call also shows that the refused clicks were dropped, not kept and delivered once
  // the button worked again.
  EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(UITest, OverlappingWidgetsGiveTheClickToTheFrontOneOnly) {
  MakeButton("Back", 100, 100, 200, 200, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":1}])");
  // Back covers 100 to 300 both ways and Front 150 to 350. Point (200, 200) lies in both, (120,
  // 120) in Back alone.
  Button& front = MakeButton("Front", 150, 150, 200, 200, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":2}])");
  ClickAt(200, 200);  // both cover it
  EXPECT_EQ(target->calls, std::vector<std::string>{"Hit 2"});
  ClickAt(120, 120);  // only the back one
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Hit 2", "Hit 1"}));
  // Hidden front widget: the back one gets it again.
  target->calls.clear();
  front.gameObject().SetActive(false);
  ClickAt(200, 200);
  EXPECT_EQ(target->calls, std::vector<std::string>{"Hit 1"});
  // A plain panel (raycast target, no handler) in front blocks the click;
  // a non-raycast one lets it through.
  target->calls.clear();
  // Created last, so it is in front of both buttons, and it spans the whole canvas.
  GameObject& cover = Element("Cover", 0, 0, 1280, 720);
  auto& img = cover.AddComponent<Image>();
  ClickAt(200, 200);
  EXPECT_TRUE(target->calls.empty());
  img.raycastTarget = false;
  ClickAt(200, 200);
  EXPECT_EQ(target->calls, std::vector<std::string>{"Hit 1"});
}

TEST_F(UITest, HigherSortingOrderCanvasIsInFrontWhateverTheHierarchy) {
  // A second canvas created later but with a lower order sits behind.
  GameObject& low = engine.CreateObject("LowCanvas");
  low.AddComponent<Canvas>().sortingOrder = -1;
  // The orders are set against the order of creation: by hierarchy alone the later canvas would be
  // in front.
  canvasObj->GetComponent<Canvas>()->sortingOrder = 5;
  MakeButton("Top", 0, 0, 300, 300, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":5}])");
  GameObject& lowBtn = Element("LowBtn", 0, 0, 300, 300, &low.transform());
  lowBtn.AddComponent<Image>();
  ASSERT_EQ(SetJson(lowBtn.AddComponent<Button>(), "onClick",
                    R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":-1}])"), "");
  ClickAt(100, 100);
  EXPECT_EQ(target->calls, std::vector<std::string>{"Hit 5"});
  // Asks the hit test directly as well, so a failure here tells a wrong front element from a click
  // that went astray.
  EXPECT_EQ(PointerRouter::HitTest({100, 100})->name(), "Top");
}

// The hit test keeps what it learnt about each element between queries; every
// kind of change to the interface must still show in the next answer.
TEST_F(UITest, HitTestSeesEachChangeToTheInterfaceBetweenQueries) {
  // A spans 100 to 300 both ways, and B is its child at A's top-left corner, spanning 100 to 150.
  // A has no Image at first, so B can be hit while the rest of A cannot.
  GameObject& a = Element("A", 100, 100, 200, 200);
  GameObject& b = Element("B", 0, 0, 50, 50, &a.transform());
  b.AddComponent<Image>();
  GameObject& c = Element("C", 600, 100, 100, 100);
  c.AddComponent<Image>();
  // Filled in by the step that adds the Image and used by the two after it, so those steps cannot
  // be reordered.
  Image* aImage = nullptr;
  const std::vector<HitStep> steps = {
      {"a panel without a raycast target is not hit", [] {}, {250, 250}, nullptr},
      {"a child is placed inside its parent", [] {}, {120, 120}, "B"},
      {"a target added later is hit", [&] { aImage = &a.AddComponent<Image>(); }, {250, 250}, "A"},
      {"its raycast flag is read at each query", [&] { aImage->raycastTarget = false; }, {250, 250}, nullptr},
      {"a destroyed target is gone", [&] { aImage->raycastTarget = true; engine.Destroy(*aImage); }, {250, 250}, nullptr},
      {"moving the parent moves the child", [&] { a.GetComponent<RectTransform>()->anchoredPosition = {300, -300}; },
       {320, 320}, "B"},
      {"the child has left its old place", [] {}, {120, 120}, nullptr},
      {"resizing the parent re-anchors the child",
       [&] {
         // Pins B to its parent's bottom-right corner. A, now at (300, 300) and 400 wide, ends at
         // 700, so B spans 650 to 700 and (680, 680) hits it. Once B is moved onto the canvas, the
         // same anchors put it at 1230 to 1280 by 670 to 720, where (1260, 700) lies.
         auto rt = b.GetComponent<RectTransform>();
         rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};
         rt->anchoredPosition = {0, 0};
         a.GetComponent<RectTransform>()->sizeDelta = {400, 400};
       },
       {680, 680}, "B"},
      {"reparented onto the canvas, the child lays out against it",
       [&] { b.transform().SetParent(&canvasObj->transform(), false); }, {1260, 700}, "B"},
      {"an element taking another's place in the list is tested as itself", [&] { a.SetActive(false); },
       {650, 150}, "C"},
      {"a nested canvas spans the whole canvas",
       [&] {
         // The point tested, (20, 700), is far outside C, which spans 600 to 700 by 100 to 200. A
         // hit there means that the nested canvas does not take its size from the element it hangs
         // on.
         GameObject& inner = engine.CreateObject("Inner", &c.transform());
         inner.AddComponent<Canvas>();
         inner.AddComponent<Image>();
       },
       {20, 700}, "Inner"},
  };
  // A frame runs after each change, so this covers what is remembered from one frame to the next.
  ExpectHits(steps, true);
}

// Several controls ask within one frame; the element list is kept between
// those queries, so a change made in between, with no frame passing, must
// show in the very next answer.
TEST_F(UITest, HitTestSeesChangesMadeWithinOneFrame) {
  // Back and Front overlap between 150 and 300, and most steps ask at (200, 200), inside that
  // overlap. Whichever of the two is in front and can be hit must be the answer.
  GameObject& back = Element("Back", 100, 100, 200, 200);
  back.AddComponent<Image>();
  GameObject& front = Element("Front", 150, 150, 200, 200);
  Image& frontImage = front.AddComponent<Image>();
  // A second canvas, so that changes to a whole canvas can be tested at (750, 150) without
  // touching the overlapping pair.
  GameObject& other = engine.CreateObject("Other");
  Canvas& otherCanvas = other.AddComponent<Canvas>();
  GameObject& far = Element("Far", 700, 100, 100, 100, &other.transform());
  far.AddComponent<Image>();
  // The single frame of this test. Whatever the hit test keeps is in place before the steps begin,
  // and none of them is followed by another frame.
  engine.Step(kDt);
  const std::vector<HitStep> steps = {
      {"the later sibling is in front", [] {}, {200, 200}, "Front"},
      {"a hidden element lets the one behind be hit", [&] { front.SetActive(false); }, {200, 200}, "Back"},
      {"shown again it is in front again", [&] { front.SetActive(true); }, {200, 200}, "Front"},
      {"a disabled target is passed over", [&] { frontImage.SetEnabled(false); }, {200, 200}, "Back"},
      {"enabled again it is hit", [&] { frontImage.SetEnabled(true); }, {200, 200}, "Front"},
      {"moved first among its siblings it goes behind", [&] { front.transform().SetSiblingIndex(0); }, {200, 200},
       "Back"},
      {"a layout field moves it at once", [&] { back.GetComponent<RectTransform>()->anchoredPosition = {500, -500}; },
       {200, 200}, "Front"},
      {"the other canvas's element is hit", [] {}, {750, 150}, "Far"},
      {"a canvas turned to world space is not", [&] { otherCanvas.worldSpace = true; }, {750, 150}, nullptr},
      {"back on screen it is", [&] { otherCanvas.worldSpace = false; }, {750, 150}, "Far"},
      {"a new element over it is in front",
       [&] { Element("Cover", 700, 100, 100, 100, &other.transform()).AddComponent<Image>(); }, {750, 150}, "Cover"},
      {"a lowered sorting order puts a canvas behind",
       [&] {
         // Goes onto the fixture's canvas, while Far and Cover are on the other one. Lowering that
         // canvas to -1 then puts both of them behind this element.
         Element("Under", 700, 100, 100, 100).AddComponent<Image>();
         otherCanvas.sortingOrder = -1;
       },
       {750, 150}, "Under"},
      {"an object removed at once is not hit", [&] { engine.DestroyImmediate(*engine.FindByPath("Canvas/Under")); },
       {750, 150}, "Cover"},
      {"reparented under a hidden panel it is gone",
       [&] {
         // Hiding Back first means that Front, still active itself, is hidden purely through its
         // new parent.
         back.SetActive(false);
         front.transform().SetParent(&back.transform(), false);
       },
       {200, 200}, nullptr},
  };
  ExpectHits(steps, false);
}

TEST_F(UITest, PressOnOneButtonReleasedOnAnotherClicksNeitherAndTintsWhileHeld) {
  Button& a = MakeButton("A", 0, 0, 100, 100, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":1}])");
  MakeButton("B", 200, 0, 100, 100, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":2}])");
  MouseTo(50, 50);
  MouseButton(true);
  EXPECT_TRUE(a.pressed());
  // The press is not swallowed: game code still sees the pointer button.
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(a.currentTint(), a.pressedTint);
  // The pointer moves onto B while the button is down, so the release happens over a widget that
  // never got the press.
  MouseTo(250, 50);
  MouseButton(false);
  // A lets go although the release happened elsewhere; otherwise it would stay tinted.
  EXPECT_FALSE(a.pressed());
  EXPECT_TRUE(target->calls.empty());
}

TEST_F(UITest, BadBindingsAreRefusedWhenTheSceneIsRead) {
  Button& b = MakeButton("Btn", 0, 0, 10, 10, "[]");
  // The second field is a piece of the expected message, so the wording around it can change
  // without breaking the test. The cases cover the class, the operation, the argument's type, a
  // missing argument, a misspelt key, a target that is no object path, and a value that is no
  // list.
  struct Case {
    const char* json;
    const char* part;
  } cases[] = {
      {R"([{"target":"@/Target|NoSuchClass","op":"Hit","arg":1}])", "unknown class"},
      {R"([{"target":"@/Target|UIRecorder","op":"Hti","arg":1}])", "no operation \"Hti\""},
      {R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":"x"}])", "takes an int"},
      {R"([{"target":"@/Target|UIRecorder","op":"Hit"}])", "give \"arg\""},
      {R"([{"target":"@/Target|UIRecorder","op":"Hit","args":1}])", "unknown key \"args\""},
      {R"([{"target":"@#3","op":"Hit","arg":1}])", "object path"},
      {R"({"op":"Hit"})", "list"},
  };
  for (const auto& c : cases) {
    // The same button takes every case in turn, so each bad value is read on its own and must give
    // its own error.
    std::string err = SetJson(b, "onClick", c.json);
    EXPECT_NE(err.find(c.part), std::string::npos) << c.json << " -> " << err;
  }
}

TEST_F(UITest, MissingTargetAtClickTimeIsLoggedNotThrown) {
  // Class and operation exist, so the binding is accepted when read. The object's path is looked
  // up at the click, and there it fails.
  MakeButton("Btn", 0, 0, 100, 100, R"([{"target":"@/Gone|UIRecorder","op":"Hit","arg":1}])");
  ClickAt(50, 50);
  EXPECT_TRUE(Log::Contains("no object at \"@/Gone|UIRecorder\""));
}

TEST_F(UITest, SceneFileButtonClickedByPathCallsItsBinding) {
  const char* scene = R"({"objects": [
    {"name": "Menu", "components": [{"class": "Canvas", "fields": {"sortingOrder": 2}}],
     "children": [
       {"name": "Panel", "components": [
          {"class": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"class": "Image", "fields": {"color": [0, 0, 0, 0.5]}}],
        "children": [
          {"name": "PlayBtn", "components": [
             {"class": "RectTransform", "fields": {"anchoredPosition": [0, -100], "sizeDelta": [240, 60]}},
             {"class": "Image", "fields": {"sprite": "rounded"}},
             {"class": "Button", "fields": {"onClick": [
                {"target": "@/Target|UIRecorder", "op": "Say", "arg": "play"},
                {"target": "@/Target", "op": "Ping"}]}}]},
          {"name": "Label", "components": [
             {"class": "RectTransform"},
             {"class": "Text", "fields": {"text": "Jouer \u00e0 $5 \ufffd", "fontSize": 30, "alignment": 1}}]}]}]}]})";
  // Loaded into the engine that already holds the recorder, so "@/Target" in the scene reaches an
  // object the scene itself does not contain.
  SceneLoadResult r = LoadSceneText(engine, scene, "menu.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  engine.Step(kDt);
  // Names the button by path instead of by position, so the click does not depend on where the
  // layout puts it.
  ASSERT_TRUE(PointerRouter::ScriptClickPath("Menu/Panel/PlayBtn"));
  engine.Step(kDt);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Say play", "Ping"}));
  // The centred button sits 100 units below the middle of the 1280x720 canvas.
  UIRect b = engine.FindByPath("Menu/Panel/PlayBtn")->GetComponent<RectTransform>()->canvasRect();
  EXPECT_FLOAT_EQ(b.center().y, 460);
  // A bad binding stops the scene with the field named.
  SceneLoadResult bad = LoadSceneText(engine, R"({"objects": [{"name": "X", "components": [
      {"class": "Button", "fields": {"onClick": [{"target": "@/Target|UIRecorder", "op": "Nope"}]}}]}]})",
                                      "bad.json", "");
  // The operation "Nope" is not among those the recorder registers, and that alone must make the
  // whole load fail.
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("onClick"), std::string::npos) << bad.error;
}

// ---------------------------------------------------------------- sliders

TEST_F(UITest, SliderValueIsClampedAndRounded) {
  // Whole-number sliders round: 3.6 becomes 4 and -0.4 becomes 0. A value that is not a number
  // ends up at the minimum, so NAN in 2 to 4 gives 2.
  struct Case {
    float min, max;
    bool whole;
    float set, want;
  } cases[] = {
      {0, 1, false, 5, 1},       {0, 1, false, -3, 0},   {0, 1, false, 0.25f, 0.25f},
      {0, 10, true, 3.6f, 4},    {0, 10, true, -0.4f, 0}, {2, 4, false, NAN, 2},
      {-5, 5, false, -7, -5},    {1, 0, false, 2, 1},     // min above max: still inside the pair
  };
  auto& s = Element("Slider", 0, 0, 200, 20).AddComponent<Slider>();
  for (const auto& c : cases) {
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    s.value = c.min == 0 ? 0.5f : c.min;  // make sure SetValue changes something
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value, c.want) << c.min << ".." << c.max << " set " << c.set;
  }
}

TEST_F(UITest, SliderFollowsThePointerOnlyWhenInteractableAndReportsItsValue) {
  GameObject& go = Element("Slider", 100, 100, 200, 20);
  auto& s = go.AddComponent<Slider>();
  s.maxValue = 10;
  s.wholeNumbers = true;
  // The binding gives no "arg", so Scale receives the slider's new value instead of a fixed one.
  ASSERT_EQ(SetJson(s, "onValueChanged", R"([{"target":"@/Target|UIRecorder","op":"Scale"}])"), "");
  MouseTo(150, 110);  // a quarter along
  MouseButton(true);
  EXPECT_FLOAT_EQ(s.value, 3);  // 2.5 rounds to the nearest whole number away from zero
  MouseTo(400, 110);  // past the end, still held
  // The press began on the slider, so it keeps following the pointer beyond its right end at x 300
  // and stops at the maximum.
  EXPECT_FLOAT_EQ(s.value, 10);
  MouseButton(false);
  // One call for the press and one for the drag; the release changes nothing and so reports
  // nothing.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Scale 3.000000", "Scale 10.000000"}));
  s.interactable = false;
  MouseTo(110, 110);
  MouseButton(true);
  MouseButton(false);
  EXPECT_FLOAT_EQ(s.value, 10);
}

// ---------------------------------------------------------------- drags

TEST_F(UITest, DragOverAPanelDeliversPointerMovementToBoundTargets) {
  GameObject& panel = Element("LookArea", 600, 0, 680, 720);
  // The image is fully transparent yet still catches the pointer, so the panel can lie over the
  // picture unseen.
  panel.AddComponent<Image>().color = Color::clear();
  auto& trig = panel.AddComponent<EventTrigger>();
  // The recorder is reached in two ways: here as a drag handler, and below through the onDrag
  // binding.
  trig.dragTargets.emplace_back(target);
  ASSERT_EQ(SetJson(trig, "onDrag", R"([{"target":"@/Target|UIRecorder","op":"Moved"}])"), "");
  // This first move comes before the press, so it is not counted as a drag. The two moves after
  // the press are.
  MouseTo(700, 300);
  MouseButton(true);
  MouseTo(730, 290);  // right 30, up 10 (window pixels, y up)
  MouseTo(740, 290);
  MouseButton(false);
  EXPECT_EQ(target->drags, 2);
  // Each delta reached both the handler and the bound operation.
  EXPECT_FLOAT_EQ(target->dragSum.x, 80);
  EXPECT_FLOAT_EQ(target->dragSum.y, 20);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Moved", "Moved"}));
  // Deltas are in window pixels: twice as many on a window twice as big.
  Screen::SetSize(2560, 1440);
  target->dragSum = {};
  // Sent straight to the router, so the drag is delivered without stepping a frame. Ten canvas
  // units are 20 pixels at this size, and the two routes make that 40.
  PointerRouter::PointerDown(3, PointerRouter::CanvasToScreen({700, 300}));
  PointerRouter::PointerMove(3, PointerRouter::CanvasToScreen({710, 300}));
  PointerRouter::PointerUp(3, PointerRouter::CanvasToScreen({710, 300}));
  EXPECT_FLOAT_EQ(target->dragSum.x, 40);
  // Moving without a press over the panel is no drag.
  target->drags = 0;
  // At this size the point still falls on the panel, so the missing press is the one reason for no
  // drag.
  PointerRouter::PointerMove(4, {1500, 500});
  EXPECT_EQ(target->drags, 0);
}

// ---------------------------------------------------------------- touch controls

TEST_F(UITest, StickFeedsBothAxesAndRecentresOnRelease) {
  GameObject& go = Element("Stick", 100, 500, 200, 200);  // centre (200, 600)
  auto& stick = go.AddComponent<TouchStick>();
  MouseTo(200, 600);
  MouseButton(true);
  // Half of the stick's reach: 50 of the 100 units from its centre to its edge.
  MouseTo(250, 600);
  EXPECT_NEAR(VirtualInput::GetAxisRaw("Horizontal"), 0.5f, 1e-5);
  EXPECT_NEAR(VirtualInput::GetAxisRaw("Vertical"), 0.0f, 1e-5);
  MouseTo(200, 300);  // far above: clamped to the range
  EXPECT_NEAR(VirtualInput::GetAxisRaw("Vertical"), 1.0f, 1e-5);
  EXPECT_NEAR(VirtualInput::GetAxisRaw("Horizontal"), 0.0f, 1e-5);
  MouseTo(300, 700);  // diagonal down-right beyond the range: magnitude 1
  EXPECT_NEAR(stick.value().magnitude(), 1.0f, 1e-5);
  // The offset of 100 right and 100 down is cut to length 1, which leaves about 0.71 on each axis,
  // so Vertical is just under -0.7.
  EXPECT_LT(VirtualInput::GetAxisRaw("Vertical"), -0.7f);
  MouseButton(false);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Horizontal"), 0);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Vertical"), 0);
}

TEST_F(UITest, TwoFingersStickAndButtonAtOnce) {
  Element("Stick", 0, 500, 200, 200).AddComponent<TouchStick>();
  Element("Fire", 1100, 500, 150, 150).AddComponent<TouchButton>().buttonName = "FireBullets";
  PointerRouter::PointerDown(1, PointerRouter::CanvasToScreen({100, 600}));
  // A pointer number of its own keeps this finger apart from the one on the stick; each control
  // follows the finger that pressed it.
  PointerRouter::PointerDown(2, PointerRouter::CanvasToScreen({1150, 550}));
  PointerRouter::PointerMove(2, PointerRouter::CanvasToScreen({1300, 550}));  // finger on fire slides away
  PointerRouter::PointerMove(1, PointerRouter::CanvasToScreen({50, 600}));
  engine.Step(kDt);
  // The finger is now at x 1300, beyond the button's edge at 1250. Sliding off does not let go,
  // only lifting does.
  EXPECT_TRUE(VirtualInput::GetButton("FireBullets"));
  EXPECT_NEAR(VirtualInput::GetAxisRaw("Horizontal"), -0.5f, 1e-5);
}

TEST_F(UITest, TouchButtonReadsPressedInExactlyOneFrameAndReleasesWhenHidden) {
  GameObject& go = Element("Jump", 500, 300, 100, 100);
  auto& tb = go.AddComponent<TouchButton>();
  tb.buttonName = "GetInVehicle";
  MouseTo(550, 350);
  // Not stepped here, so the loop below also sees the first frame of the press and can count it.
  Input::SimulateMouseButton(0, true);
  int downFrames = 0;
  for (int i = 0; i < 5; ++i) {
    engine.Step(kDt);
    if (VirtualInput::GetButtonDown("GetInVehicle")) ++downFrames;
  }
  // A press flag that lasted while the button is held would give more than 1 over the five frames,
  // and a lost press would give 0.
  EXPECT_EQ(downFrames, 1);
  EXPECT_TRUE(VirtualInput::GetButton("GetInVehicle"));
  EXPECT_TRUE(tb.held());
  Input::SimulateMouseButton(0, false);
  int upFrames = 0;
  for (int i = 0; i < 4; ++i) {
    engine.Step(kDt);
    if (VirtualInput::GetButtonUp("GetInVehicle")) ++upFrames;
  }
  EXPECT_EQ(upFrames, 1);
  EXPECT_FALSE(VirtualInput::GetButton("GetInVehicle"));
  // Held while its control group is hidden: it must not stay down.
  MouseButton(true);
  // The pointer still rests on the button from the first part, so this press needs no new move.
  engine.Step(kDt);
  ASSERT_TRUE(VirtualInput::GetButton("GetInVehicle"));
  go.SetActive(false);
  engine.Step(kDt);
  engine.Step(kDt);
  EXPECT_FALSE(VirtualInput::GetButton("GetInVehicle"));
  // The mouse stayed down throughout, so the button was let go by hiding it and not by this
  // release.
  MouseButton(false);
}

TEST_F(UITest, ThrottleFeedsItsAxisAndBoundOperation) {
  GameObject& go = Element("Throttle", 1200, 300, 60, 400);
  auto& th = go.AddComponent<TouchThrottle>();
  th.axisName = "Up/Down";
  ASSERT_EQ(SetJson(th, "onValueChanged", R"([{"target":"@/Target|UIRecorder","op":"Scale"}])"), "");
  engine.Step(kDt);  // start pushes the initial value
  // The track runs from y 300 at the top to 700 at the bottom, so y 600 is (700 - 600) / 400 =
  // 0.25.
  MouseTo(1230, 600);  // a quarter up
  MouseButton(true);
  EXPECT_NEAR(th.value, 0.25f, 1e-5);
  MouseTo(1230, 100);  // beyond the top
  MouseButton(false);
  EXPECT_FLOAT_EQ(th.value, 1);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Up/Down"), 1);
  // The first entry is the starting value, reported before any touch. The release adds none, since
  // the value no longer changes.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Scale 0.000000", "Scale 0.250000", "Scale 1.000000"}));
}

// ---------------------------------------------------------------- script verbs

TEST_F(UITest, ScriptClicksByPathAndPointAndDrags) {
  MakeButton("Play", 100, 100, 200, 80, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":1}])");
  MakeButton("Quit", 400, 100, 200, 80, R"([{"target":"@/Target|UIRecorder","op":"Hit","arg":2}])");
  GameObject& look = Element("Look", 700, 300, 300, 300);
  look.AddComponent<Image>();
  // The recorder is set as a drag target alone, with no onDrag binding, so here the sum holds each
  // movement once.
  look.AddComponent<EventTrigger>().dragTargets.emplace_back(target);
  InputScript script;
  std::string err;
  // Each line starts with its time in seconds. The point (450, 140) lies on Quit and (800, 400) on
  // Look. The path with a space has to be quoted.
  ASSERT_TRUE(script.LoadText("0 click Canvas/Play\n"
                              "0.1 click 450 140\n"
                              "0.2 drag 800 400 25 -10\n"
                              "0.3 click \"Canvas/No Such\"\n",
                              "ui.txt", err))
      << err;
  script.Attach(engine);
  // Forty frames are about 0.67 seconds, well past the last line at 0.3.
  for (int i = 0; i < 40; ++i) engine.Step(kDt);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"Hit 1", "Hit 2"}));
  EXPECT_FLOAT_EQ(target->dragSum.x, 25);
  EXPECT_FLOAT_EQ(target->dragSum.y, 10);  // canvas y down becomes window y up
  EXPECT_TRUE(Log::Contains("click: no active interface element at \"Canvas/No Such\""));
  // The script is local and goes away before the fixture's engine, so it is detached first.
  script.Detach();
}

TEST_F(UITest, ScriptVerbsWithWrongArgumentsAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* part;
  } cases[] = {
      {"0 click\n", "ui.txt:1"},
      {"0 click 1 2 3\n", "ui.txt:1"},
      {"# fine\n0 click 10 20\n0.5 click ten 20\n", "ui.txt:3"},
      {"0 drag 1 2 3\n", "ui.txt:1"},
      {"0 drag 1 2 3 x\n", "ui.txt:1"},
  };
  for (const auto& c : cases) {
    // A new script for each case, so nothing read from an earlier text can affect the next.
    InputScript script;
    std::string err;
    EXPECT_FALSE(script.LoadText(c.text, "ui.txt", err)) << c.text;
    EXPECT_NE(err.find(c.part), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace eng
