// Walking on foot: camera-relative input, the aim-mode limits (no sideways,
// 0.6 forward, reversed root motion at 0.7, animation at 0.8), world axes
// without a camera, and a paused game leaving every placement finite.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"

namespace combattest {
namespace {

// Runs one frame before the toggle so that aim mode is entered from an already started world. The
// camera then gets an identity rotation, so the forward part of the walk shows up directly as
// m_Move.z.
void Aim(CombatWorld& w) {
  w.Step();
  w.PressAimToggle();
  w.mouseLook->SetEnabled(false);  // keep the camera heading along +z
  w.camObject->transform().SetRotation(Quaternion::identity());
}

TEST(AimWalking, AimModeLimitsAndReversesTheWalk) {
  const struct {
    float h, v;
    float moveZ;       // m_Move along the camera heading
    float rootSign;    // velocity = sign * 0.7 * root displacement / dt
    float animSpeed;
  } cases[] = {
      {1, 0, 0, -1, 1},       // sideways ignored: no move, standing speed
      {0, 1, 0.6f, 1, 0.8f},
      {0, -1, 0.6f, -1, 0.8f},
      {1, 0.3f, 0.3f, 1, 0.8f},
      {0, -0.4f, 0.4f, -1, 0.8f},
  };
  // A new world per row keeps the speed and root motion of one case out of the next. The first row
  // also pins the boundary: v = 0 falls on the reversed side, with animation speed 1 instead of
  // 0.8.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    CombatWorld w;
    Aim(w);
    VirtualInput::SetAxis("Horizontal", c.h);
    VirtualInput::SetAxis("Vertical", c.v);
    w.RunFor(0.5);
    EXPECT_NEAR(w.userControl->m_Move.x, 0, 1e-4f);
    EXPECT_NEAR(w.userControl->m_Move.z, c.moveZ, 1e-4f);
    EXPECT_FLOAT_EQ(w.anim->speed, c.animSpeed);
    // The displacement belongs to the last frame alone, so dividing by the frame length gives a
    // speed. A root.z of 0.02 in a frame of 1/60 s is 1.2 per second, and the expected velocity is
    // then 0.84 or -0.84.
    const Vector3 root = w.anim->deltaPosition();
    const float expected = c.rootSign * 0.7f * root.z / static_cast<float>(kFrame);
    EXPECT_NEAR(w.body->velocity().z, expected, 1e-3f);
  }
}

TEST(AimWalking, PullingBackWalksBackwardsWithTheForwardClip) {
  CombatWorld w;
  Aim(w);
  VirtualInput::SetAxis("Vertical", -1);
  w.RunFor(2.0);
  EXPECT_GT(w.anim->GetFloat("Forward"), 0.5f) << "the forward walk plays";
  EXPECT_LT(w.character->transform().position().z, -0.2f) << "but the character goes backwards";
  VirtualInput::SetAxis("Vertical", 1);
  // Read before the next step, so the second half measures the forward walk from where the
  // backward walk ended, not from the start.
  const float z = w.character->transform().position().z;
  w.RunFor(2.0);
  EXPECT_GT(w.character->transform().position().z, z + 0.2f);
}

TEST(FreeWalking, FreeModeWalksAtFullRootMotion) {
  CombatWorld w;
  w.camObject->transform().SetPositionAndRotation({0, 3, -8}, Quaternion::identity());
  // With the follow component off, the camera cannot turn during the run and bend the
  // camera-relative move away from +z.
  w.follow->SetEnabled(false);
  VirtualInput::SetAxis("Vertical", 1);
  w.RunFor(1.0);
  EXPECT_NEAR(w.userControl->m_Move.z, 1, 1e-4f);
  EXPECT_FLOAT_EQ(w.anim->speed, 1);
  const Vector3 root = w.anim->deltaPosition();
  EXPECT_NEAR(w.body->velocity().z, root.z / static_cast<float>(kFrame), 1e-3f);
  // The comparison above would also hold with both sides at zero, so this proves that the
  // character really walks.
  EXPECT_GT(w.body->velocity().z, 0.3f);
}

TEST(FreeWalking, WithoutACameraTheAxesAreWorldAxesAndUnlimited) {
  const struct {
    bool aim;
    float h, v;
    Vector3 move;
  } cases[] = {
      {false, 1, 0, {1, 0, 0}},
      {false, 0, -1, {0, 0, -1}},
      {true, 0, 1, {0, 0, 1}},    // no 0.6 limit
      {true, 0, -1, {0, 0, -1}},  // no |v|
      {true, 1, 0, {0, 0, 0}},    // horizontal still ignored in aim mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aim << " " << c.h << "," << c.v);
    CombatWorld w;
    // Clearing the camera reference selects the world-axes path. Aim still works afterwards
    // because it goes through the world's own camera object.
    w.userControl->m_Cam.Reset();
    if (c.aim) Aim(w);
    VirtualInput::SetAxis("Horizontal", c.h);
    VirtualInput::SetAxis("Vertical", c.v);
    w.Step(3);
    EXPECT_NEAR((w.userControl->m_Move - c.move).magnitude(), 0, 1e-4f);
  }
}

TEST(FreeWalking, TheCharacterTurnsTowardTheMove) {
  CombatWorld w;
  w.userControl->m_Cam.Reset();
  VirtualInput::SetAxis("Horizontal", 1);
  w.RunFor(1.0);
  // A move along +x is a yaw of 90 degrees. The turn is spread over frames, hence a full second
  // and a tolerance of 5 degrees.
  EXPECT_NEAR(w.character->transform().eulerAngles().y, 90, 5);
}

TEST(PausedFrames, TimeScaleZeroLeavesEveryPlacementFinite) {
  CombatWorld w;
  w.Step();
  w.PressAimToggle();
  VirtualInput::SetAxis("Vertical", -1);
  VirtualInput::SetAxis("Look X", 1);
  VirtualInput::SetButtonDown("FireBullets");
  w.RunFor(1.5);
  const Vector3 before = w.character->transform().position();
  // From here the frame length is zero, so any displacement divided by it would become NaN or
  // infinity and stay in the placements.
  Time::SetTimeScale(0);
  for (int i = 0; i < 60; ++i) {
    w.Step();
    ASSERT_TRUE(Finite(w.character->transform().position())) << i;
    ASSERT_TRUE(Finite(w.body->velocity())) << i;
    ASSERT_TRUE(Finite(w.camObject->transform().position())) << i;
    const Quaternion q = w.camObject->transform().rotation();
    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << i;
    ASSERT_TRUE(std::isfinite(w.anim->GetFloat("Forward"))) << i;
  }
  EXPECT_LT((w.character->transform().position() - before).magnitude(), 1e-3f);
  // The root-motion step itself, called on a zero-length frame.
  w.motor->OnAnimatorMove();
  EXPECT_TRUE(Finite(w.body->velocity()));
  // The half second at normal speed shows that no bad value was kept from the pause and spread
  // once time moves again.
  Time::SetTimeScale(1);
  w.RunFor(0.5);
  EXPECT_TRUE(Finite(w.character->transform().position()));
}

}  // namespace
}  // namespace combattest
