// The look component and the touch-controls cursor switches: drags over the
// touch panel and the look stick add up to one amount per axis per frame, a
// frame without input reads 0, and the cursor switches reach the application.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/look/TouchLook.h"
#include "platform/packages/touch/TouchCursor.h"
#include "platform/ui/Canvas.h"

namespace {

using namespace eng;

constexpr double kFrame = 1.0 / 60.0;

PointerEventData Drag(float dx, float dy) {
  PointerEventData e;
  e.delta = {dx * Canvas::scaleFactor(), dy * Canvas::scaleFactor()};
  return e;
}

TEST(TouchLookAmounts, DragsAndStickSumIntoOneAmountPerFrame) {
  const struct {
    std::vector<Vector2> drags;  // canvas units, all in one frame
    Vector2 stick;
    Vector2 expected;            // with dragScale 0.1 and a 60/s stick without ramp
  } cases[] = {
      {{}, {0, 0}, {0, 0}},
      {{{10, 0}}, {0, 0}, {1, 0}},
      {{{10, 5}, {20, -15}}, {0, 0}, {3, -1}},
      {{}, {1, -0.5f}, {1, -0.5f}},
      {{{10, 10}}, {1, 0}, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drags.size());
    VirtualInput::ResetAll();
    Engine engine;
    GameObject& cam = engine.CreateObject("Camera");
    TouchLook& look = cam.AddComponent<TouchLook>();
    look.dragScale = 0.1f;
    look.stickSpeed = 60;
    look.stickAcceleration = 0;
    engine.Step(kFrame);
    for (Vector2 d : c.drags) look.OnDrag(Drag(d.x, d.y));
    VirtualInput::SetAxis("Look X", c.stick.x);
    VirtualInput::SetAxis("Look Y", c.stick.y);
    engine.Step(kFrame);
    EXPECT_NEAR(look.horizontal(), c.expected.x, 1e-3f);
    EXPECT_NEAR(look.vertical(), c.expected.y, 1e-3f);
    VirtualInput::ResetAll();
    engine.Step(kFrame);
    EXPECT_EQ(look.horizontal(), 0) << "nothing carries over to a frame without input";
    EXPECT_EQ(look.vertical(), 0);
  }
}

TEST(TouchLookAmounts, AHeldStickAccelerates) {
  VirtualInput::ResetAll();
  Engine engine;
  TouchLook& look = engine.CreateObject("Camera").AddComponent<TouchLook>();
  look.stickSpeed = 60;
  look.stickAcceleration = 2;
  look.accelerationTime = 1;
  VirtualInput::SetAxis("Look X", 1);
  engine.Step(kFrame);
  const float early = look.horizontal();
  for (int i = 0; i < 90; ++i) engine.Step(kFrame);
  EXPECT_NEAR(look.horizontal() / early, 3, 0.1f);
  VirtualInput::ResetAll();
}

// A desktop aiming with a locked cursor turns the view by the mouse's raw
// movement; the same mouse's drags over the panel are not counted on top,
// while touches and scripted drags still are. An unlocked mouse only drags.
TEST(TouchLookAmounts, ALockedMouseLooksByItsRawMovement) {
  const struct {
    bool locked;
    Vector2 mouseMove;   // window pixels this frame
    int dragPointer;     // pointer id of a 10-unit drag this frame, or -2 for none
    Vector2 expected;    // pointerScale 0.1, dragScale 0.1
  } cases[] = {
      {true, {30, -20}, -2, {3, -2}},
      {true, {30, 0}, 0, {3, 0}},    // the mouse's own drag is not added
      {true, {0, 0}, 1, {1, 0}},     // a finger's drag is
      {true, {0, 0}, -1, {1, 0}},    // and a scripted one
      {false, {30, -20}, -2, {0, 0}},
      {false, {30, 0}, 0, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locked << " pointer " << c.dragPointer);
    VirtualInput::ResetAll();
    Input::ResetAll();
    Application::Reset();
    Engine engine;
    TouchLook& look = engine.CreateObject("Camera").AddComponent<TouchLook>();
    look.dragScale = 0.1f;
    look.pointerScale = 0.1f;
    Input::SimulateMouseMove({400, 300});
    engine.Step(kFrame);
    engine.Step(kFrame);
    Application::SetCursorLocked(c.locked);
    Input::SimulateMouseMove(Vector2{400, 300} + c.mouseMove);
    if (c.dragPointer != -2) {
      PointerEventData e = Drag(10, 0);
      e.pointerId = c.dragPointer;
      look.OnDrag(e);
    }
    engine.Step(kFrame);
    EXPECT_NEAR(look.horizontal(), c.expected.x, 1e-3f);
    EXPECT_NEAR(look.vertical(), c.expected.y, 1e-3f);
    engine.Step(kFrame);
    EXPECT_EQ(look.horizontal(), 0) << "a still mouse reads 0";
  }
  Application::Reset();
  Input::ResetAll();
}

TEST(TouchCursorSwitches, SwitchesReachTheApplication) {
  Application::Reset();
  TouchCursor::SetLockCursor(true);
  TouchCursor::SetCursorVisible(false);
  EXPECT_TRUE(Application::cursorLocked());
  EXPECT_FALSE(Application::cursorVisible());
  EXPECT_TRUE(TouchCursor::lockCursor());
  TouchCursor::SetLockCursor(false);
  TouchCursor::SetCursorVisible(true);
  EXPECT_FALSE(TouchCursor::lockCursor());
  EXPECT_TRUE(TouchCursor::cursorVisible());
  Application::Reset();
}

}  // namespace
