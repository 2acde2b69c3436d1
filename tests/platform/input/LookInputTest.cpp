// The look component turns pointer movement and the look stick into one
// amount per axis per frame: locked mouse always counts, an unlocked drag
// only when it began off the interface, and a held stick speeds up.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/LookInput.h"
#include "platform/input/VirtualInput.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;

class LookInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Application::Reset();
    look = &engine.CreateObject("Camera").AddComponent<LookInput>();
    Input::SimulateMouseMove({600, 300});
    engine.Step(kFrame);
  }
  void TearDown() override {
    Application::Reset();
    LookInput::SetInterfaceHitTest(nullptr);
  }
  void MoveBy(float dx, float dy) {
    Vector3 p = Input::mousePosition();
    Input::SimulateMouseMove({p.x + dx, p.y + dy});
    engine.Step(kFrame);
  }
  Engine engine;
  LookInput* look = nullptr;
};

TEST_F(LookInputTest, LockedMouseMovementIsLookedWith) {
  Application::SetCursorLocked(true);
  MoveBy(50, -20);
  EXPECT_FLOAT_EQ(look->horizontal(), 5.0f);
  EXPECT_FLOAT_EQ(look->vertical(), -2.0f);
  engine.Step(kFrame);
  EXPECT_EQ(look->horizontal(), 0.0f) << "one frame's movement, once";
}

TEST_F(LookInputTest, UnlockedPointerLooksOnlyWhileDraggingOffTheInterface) {
  MoveBy(30, 0);
  EXPECT_EQ(look->horizontal(), 0.0f) << "hovering does not look";
  Input::SimulateMouseButton(0, true);
  engine.Step(kFrame);
  MoveBy(30, 10);
  EXPECT_FLOAT_EQ(look->horizontal(), 3.0f);
  EXPECT_FLOAT_EQ(look->vertical(), 1.0f);
  Input::SimulateMouseButton(0, false);
  engine.Step(kFrame);

  // A drag that starts on an on-screen control belongs to that control.
  LookInput::SetInterfaceHitTest([](Vector2) { return true; });
  Input::SimulateMouseButton(0, true);
  engine.Step(kFrame);
  MoveBy(30, 10);
  EXPECT_EQ(look->horizontal(), 0.0f);
}

TEST_F(LookInputTest, HeldLookStickAccelerates) {
  VirtualInput::SetAxis("Look X", 1.0f);
  engine.Step(kFrame);
  float first = look->horizontal();
  EXPECT_GT(first, 0.0f);
  for (int i = 0; i < 90; ++i) engine.Step(kFrame);
  float later = look->horizontal();
  EXPECT_NEAR(later, 60.0f * static_cast<float>(kFrame) * 3.0f, 1e-4f) << "full speed after a second";
  EXPECT_GT(later, first * 2.5f);
  VirtualInput::SetAxis("Look X", 0);
  engine.Step(kFrame);
  EXPECT_EQ(look->horizontal(), 0.0f);
}

}  // namespace
