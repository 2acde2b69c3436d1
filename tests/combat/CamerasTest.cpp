// The on-foot cameras: follow camera and walls, the aim look's dead second and
// pitch limits, a paused look, drag-orbit aiming, camera shake and the aim
// ray placing the cross-hair.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"
#include "combat/TouchAim.h"

namespace combattest {
namespace {

// The target stands at the origin facing +z, so the camera belongs behind it on -z, at -10 when
// nothing is in between. Only the distance may change with a wall; height and aim are checked
// separately.
TEST(SmoothFollowCamera, WallsOnLevelGeometryPullTheCameraIn) {
  const struct {
    bool wall;
    int layer;
    float expectedZ;
  } cases[] = {
      {false, 0, -10},
      {true, 0, -4.5f},  // front face of the wall at z = -5 +- 0.5
      {true, 9, -10},    // other layers do not block the view
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wall << " layer " << c.layer);
    CombatWorld w;
    w.character->SetActive(false);
    GameObject& target = w.engine.CreateObject("Target");
    w.follow->target = target.transform();
    w.follow->heightDamping = 0;  // height stays where the camera is
    if (c.wall) w.Wall("Wall", {0, 0, -5}, {4, 4, 1}, c.layer);
    w.Step(2);
    const Vector3 p = w.camObject->transform().position();
    EXPECT_NEAR(p.z, c.expectedZ, 0.05f);
    EXPECT_NEAR(p.y, 3, 1e-3f) << "height is still the damped height";
    // The aim must be worked out from the shortened position. From (0, 3, -4.5) the target lies
    // about 33.7 degrees down, from (0, 3, -10) only 16.7, so an aim kept from the unblocked place
    // would miss by 17 degrees.
    EXPECT_LT(Vector3::Angle(w.camObject->transform().forward(), (target.transform().position() - p).normalized()),
              0.5f);
  }
}

TEST(SmoothFollowCamera, NoTargetLeavesTheCameraAlone) {
  CombatWorld w;
  w.follow->target.Reset();
  w.camObject->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(10, 20, 0));
  w.Step(5);
  // Compared exactly, since even a slight damped pull towards some default place would change the
  // position.
  EXPECT_EQ(w.camObject->transform().position(), Vector3(1, 2, 3));
}

TEST(SmoothFollowCamera, YawAndHeightFollowWithDamping) {
  CombatWorld w;
  w.character->SetActive(false);
  GameObject& target = w.engine.CreateObject("Target");
  target.transform().SetEulerAngles({0, 90, 0});
  w.follow->target = target.transform();
  w.follow->rotationDamping = 3;
  w.follow->heightDamping = 2;
  w.Step();
  const float yaw1 = w.camObject->transform().eulerAngles().y;
  // One step must start the turn towards 90 degrees without jumping there, hence a bound on both
  // sides.
  EXPECT_GT(yaw1, 0.5f);
  EXPECT_LT(yaw1, 10);
  w.RunFor(5);
  const Vector3 p = w.camObject->transform().position();
  // A yaw of 90 faces +x, so behind the target is x = -10. The height settles 5 above the target,
  // which stands at y = 0.
  EXPECT_NEAR(p.x, -10, 0.1f) << "ends behind the target's heading";
  EXPECT_NEAR(p.y, 5, 0.05f);
}

// The follow camera is switched off first so that it cannot move the camera again, and the look is
// enabled last so that it starts from the 30 degree heading set here. Its dead second therefore
// counts from the end of this constructor.
struct LookWorld : CombatWorld {
  LookWorld() {
    follow->SetEnabled(false);
    character->SetActive(false);
    camObject->transform().SetPositionAndRotation({0, 2, 0}, Quaternion::Euler(0, 30, 0));
    Step();
    mouseLook->SetEnabled(true);
  }
};

TEST(SmoothMouseLookCamera, LookIsIgnoredForTheFirstSecond) {
  LookWorld w;
  // The stick is held over from the start. Nothing may turn at 0.9 s, the flag must have dropped
  // by 1.2 s, and the last 0.3 s gives the turn time to show.
  VirtualInput::SetAxis("Look X", 1);
  w.RunFor(0.9);
  EXPECT_NEAR(w.camObject->transform().eulerAngles().y, 30, 0.01f);
  EXPECT_TRUE(w.mouseLook->dzAiming);
  w.RunFor(0.3);
  EXPECT_FALSE(w.mouseLook->dzAiming);
  w.RunFor(0.3);
  EXPECT_GT(Mathf::DeltaAngle(30, w.camObject->transform().eulerAngles().y), 2);
}

TEST(SmoothMouseLookCamera, PitchStaysWithinEightyFiveDegrees) {
  const struct {
    float lookY;
    bool invert;
    float pitchSign;  // sign of rotationY at the limit
  } cases[] = {{1, false, 1}, {-1, false, -1}, {1, true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lookY << " invert " << c.invert);
    LookWorld w;
    w.mouseLook->invertVerticalLook = c.invert;
    w.mouseLook->sensitivity = 40;
    // Switching the look off and on restarts it with the new inversion and sensitivity in place,
    // so its dead second is counted anew from here.
    w.mouseLook->SetEnabled(false);
    w.mouseLook->SetEnabled(true);
    VirtualInput::SetAxis("Look Y", c.lookY);
    // Gets past the dead second, so that the 120 steps below all run with the input in effect.
    w.RunFor(1.1);
    float maxAngle = 0;
    for (int i = 0; i < 120; ++i) {
      w.Step();
      const Vector3 f = w.camObject->transform().forward();
      // The forward vector has length 1, so the arcsine of its y is the elevation. Rounding can
      // push y slightly past 1, where asin gives NaN, hence the clamp.
      const float elevation = std::asin(Mathf::Clamp(f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
      maxAngle = std::max(maxAngle, std::fabs(elevation));
      // Checked on every step, because an overshoot that was corrected later would not show in the
      // final value.
      ASSERT_LE(std::fabs(w.mouseLook->rotationY), 85.0f + 1e-3f);
    }
    EXPECT_NEAR(w.mouseLook->rotationY, 85 * c.pitchSign, 1e-3f);
    EXPECT_LE(maxAngle, 85.1f);
    // The camera itself has to come near the limit; otherwise the upper bound would also hold for
    // a camera that hardly moved.
    EXPECT_GT(maxAngle, 80);
    const float elevation = std::asin(w.camObject->transform().forward().y) * Mathf::Rad2Deg;
    // Multiplying by the expected sign lets one check serve both directions: an elevation of -84
    // with sign -1 gives 84.
    EXPECT_GT(elevation * c.pitchSign, 0) << "positive pitch looks up";
  }
}

TEST(SmoothMouseLookCamera, PausedGameLeavesTheCameraAndFreesTheCursor) {
  LookWorld w;
  // The dead second has to be over before the pause, or a camera that stands still would prove
  // nothing about pausing.
  w.RunFor(1.2);
  VirtualInput::SetAxis("Look X", 1);
  w.Step();
  EXPECT_TRUE(Application::cursorLocked());
  EXPECT_FALSE(Application::cursorVisible());
  Time::SetTimeScale(0);
  const Quaternion held = w.camObject->transform().rotation();
  // The look axis is still at 1 here, so only the time scale of 0 can be what holds the camera.
  w.Step(30);
  EXPECT_LT(Quaternion::Angle(held, w.camObject->transform().rotation()), 1e-3f);
  EXPECT_FALSE(Application::cursorLocked());
  EXPECT_TRUE(Application::cursorVisible());
  Time::SetTimeScale(1);
}

TEST(SmoothMouseLookCamera, DisablingResetsTheAnglesToTheNewHeading) {
  LookWorld w;
  w.mouseLook->rotationX = 40;
  w.mouseLook->rotationY = 20;
  w.mouseLook->recoilX = 3;
  w.mouseLook->SetEnabled(false);
  // No step is run in between: disabling clears the angles and the recoil at once.
  EXPECT_EQ(w.mouseLook->rotationX, 0);
  EXPECT_EQ(w.mouseLook->rotationY, 0);
  EXPECT_EQ(w.mouseLook->recoilX, 0);
  // Only the heading is taken over on enabling. Of pitch 15 and yaw 70, the yaw stays and the
  // pitch is levelled.
  w.camObject->transform().SetEulerAngles({15, 70, 0});
  w.mouseLook->SetEnabled(true);
  w.Step();
  EXPECT_NEAR(w.camObject->transform().eulerAngles().y, 70, 0.5f);
  // A pitch just above level can read back as 359.9, which DeltaAngle turns into -0.1; comparing
  // the raw angle would fail.
  EXPECT_NEAR(Mathf::DeltaAngle(0, w.camObject->transform().eulerAngles().x), 0, 0.5f) << "pitch starts level";
}

// Whole turns come off before the limits apply: -450 becomes -90 and is then clamped to -85. For
// 720 both turns have to go, since removing one would leave 360, which clamps to 85 and not to 0.
TEST(SmoothMouseLookCamera, ClampAngleWrapsThenClamps) {
  const struct {
    float angle, min, max, result;
  } cases[] = {{370, -360, 360, 10}, {-370, -360, 360, -10}, {100, -85, 85, 85}, {-450, -85, 85, -85},
               {720, -85, 85, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;
}

// Yaw and pitch sit on separate objects, the pitch one a child of the yaw one, so each drag axis
// can be read back by itself.
struct AimWorld {
  Engine engine;
  GameObject* h = nullptr;
  GameObject* v = nullptr;
  TouchAim* aim = nullptr;
  explicit AimWorld(float startPitch = 0) {
    Application::Reset();
    h = &engine.CreateObject("Yaw");
    v = &engine.CreateObject("Pitch", &h->transform());
    // Set before the aim component is added and stepped, because its orbit starts from the pitch
    // it finds here.
    v->transform().SetLocalEulerAngles({startPitch, 0, 0});
    GameObject& panel = engine.CreateObject("Panel");
    aim = &panel.AddComponent<TouchAim>();
    aim->objectToRotateH = h->transform();
    aim->objectToRotateV = v->transform();
    engine.Step(kFrame);
  }
  // Calls the handler directly with a pixel delta, so no canvas or pointer routing is involved.
  void Drag(float dx, float dy) {
    PointerEventData e;
    e.delta = {dx, dy};
    aim->OnDrag(e);
  }
};

// The scale is 0.02 degrees per pixel. Dragging 500 pixels up from a pitch of 30 takes off 10 and
// gives 20, while 100000 pixels down would be 2000 degrees and stops at 80.
TEST(TouchAimDrag, DragsTurnByTwoDegreesPerHundredPixelsWithinPitchLimits) {
  const struct {
    float startPitch;
    std::vector<Vector2> drags;
    float yaw, pitch;
  } cases[] = {
      {0, {{100, 0}}, 2, 0},
      {0, {{-50, 0}, {-50, 0}}, -2, 0},
      {0, {{0, -100}}, 0, 2},        // dragging down tilts the view down
      {0, {{0, -100000}}, 0, 80},    // and stops at 80
      {0, {{0, 100000}}, 0, -20},    // dragging up stops at -20
      {350, {{1, 0}}, 0.02f, 80},    // 350 as read back is clamped to 80 at once
      {30, {{0, 500}}, 0, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startPitch);
    AimWorld w(c.startPitch);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    for (Vector2 d : c.drags) w.Drag(d.x, d.y);
    EXPECT_NEAR(w.aim->orbitX, c.yaw, 1e-3f);
    EXPECT_NEAR(w.aim->orbitY, c.pitch, 1e-3f);
    // Angles are read back in the range 0 to 360, so a yaw of -2 appears as 358. DeltaAngle
    // restores the sign.
    EXPECT_NEAR(Mathf::DeltaAngle(0, w.h->transform().eulerAngles().y), c.yaw, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, w.v->transform().eulerAngles().x), c.pitch, 1e-2f);
  }
}

TEST(TouchAimDrag, YawIsNeitherClampedNorWrapped) {
  AimWorld w;
  for (int i = 0; i < 20; ++i) w.Drag(1000, 0);
  // Twenty drags of 1000 pixels add 20 degrees each. The sum of 400 is past a full turn and must
  // be kept as it is, not brought back to 40.
  EXPECT_NEAR(w.aim->orbitX, 400, 1e-2f);
}

TEST(CameraShake, ShakesMoveTheCameraOnlyWhileTheTimerRuns) {
  CombatWorld w;
  // The follow camera would place the camera on every step, so with it off any movement seen is
  // the shake's.
  w.follow->SetEnabled(false);
  w.Step();
  const Vector3 rest = w.camObject->transform().position();
  w.shake->ShakeCamera(0.05f, 0.1f);
  w.Step();
  const Vector3 moved = w.camObject->transform().position();
  EXPECT_NEAR(moved.z, rest.z, 1e-6f) << "only x and y jitter";
  // Sent while the first shake is still running. Both values are replaced, not added: the timer
  // reads 0.3 and does not include what was left of the first 0.1.
  w.shake->ShakeCamera(0.2f, 0.3f);
  EXPECT_FLOAT_EQ(w.shake->shakeTimer, 0.3f) << "a new request restarts the timer";
  EXPECT_FLOAT_EQ(w.shake->shakeAmount, 0.2f);
  w.RunFor(0.4);
  // Taken after 0.4 s, longer than the 0.3 s shake. What is required is that the camera stays put
  // from then on, not that it is back at its first place.
  const Vector3 settled = w.camObject->transform().position();
  w.Step(10);
  EXPECT_EQ(w.camObject->transform().position(), settled);
  EXPECT_LT(w.shake->shakeTimer, 0);

  // Behind a dialog (time scale 0) a running shake neither moves the camera
  // nor runs out; it carries on when the game does.
  w.shake->ShakeCamera(0.2f, 0.3f);
  // The pause comes before the new shake has had a step, so its timer must still hold the full 0.3
  // after 30 paused steps.
  Time::SetTimeScale(0);
  w.Step(30);
  EXPECT_EQ(w.camObject->transform().position(), settled);
  EXPECT_FLOAT_EQ(w.shake->shakeTimer, 0.3f);
  Time::SetTimeScale(1);
  w.Step();
  EXPECT_NE(w.camObject->transform().position(), settled);
}

TEST(AimRay, AHitPlacesTheCrossHairAndAMissKeepsIt) {
  CombatWorld w;
  GameObject& box = w.Wall("Target", {0.5f, 1.7f, 12}, {3, 3, 1});
  w.Step();
  w.PressAimToggle();
  // Moved off centre on purpose, so that the small distance checked below can only come from the
  // ray placing it again.
  w.crossRect->SetAnchoredPosition({200, 100});
  w.RunFor(0.2);
  EXPECT_LT(w.crossRect->anchoredPosition.magnitude(), 2) << "hit at the view centre";
  // The aim point is on the box's near face, z = 12 - 0.5. The direction is taken from the spawn
  // point's own position, because that is where the bullets leave.
  const Vector3 toBox = (Vector3(0.5f, 1.7f, 11.5f) - w.spawnPoint->transform().position()).normalized();
  EXPECT_LT(Vector3::Angle(w.spawnPoint->transform().forward(), toBox), 3);

  // With the box gone the ray meets nothing. The cross-hair is put off centre again so that
  // keeping it can be told from centring it, and the spawn point must hold its last aim.
  box.SetActive(false);
  w.crossRect->SetAnchoredPosition({200, 100});
  const Quaternion aimed = w.spawnPoint->transform().rotation();
  w.RunFor(0.2);
  EXPECT_EQ(w.crossRect->anchoredPosition, Vector2(200, 100));
  EXPECT_LT(Quaternion::Angle(aimed, w.spawnPoint->transform().rotation()), 1e-3f);
}

}  // namespace
}  // namespace combattest
