// The small scene behaviours driven by the engine's own keys and pointer:
// where the control surfaces stop, the material cycle, and how the two orbit
// cameras move (or stay) under pointer drags, zoom and obstruction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/anim/Animator.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "scene/AutoRotate.h"
#include "scene/DragMouseOrbit.h"
#include "scene/LevelLook.h"
#include "scene/MOrbit.h"
#include "scene/Patrol.h"
#include "scene/SeparatorAttribute.h"
#include "scene/elevators.h"
#include "scene/joysticks.h"
#include "scene/materialsw.h"
#include "scene/spin.h"

using namespace eng;
using namespace game;

namespace {

// Drives scene components through simulated input and fixed 60 Hz steps, then compares angles,
// positions and fields with values worked out from speed and time. The input state is static and a
// simulated key, button or axis is held until it is changed, so the fixture resets it before and
// after each test. Most tests set up objects, set the input, call Run and read the result. The
// drag orbit fixture builds on the same base and adds physics, because its camera reacts to
// colliders.
constexpr double kFrame = 1.0 / 60;

class SceneBehavioursTest : public ::testing::Test {
 protected:
  // The engine member already exists when this body runs. The input is reset here as well as in
  // the destructor, so a test does not depend on what ran before it.
  SceneBehavioursTest() {
    Log::Clear();
    InputModule::Ensure();
    Input::ResetAll();
  }
  ~SceneBehavioursTest() override { Input::ResetAll(); }
  // Rounds to the nearest whole number of frames: 0.25 s gives 15 steps and 2.1 s gives 126.
  // Without the added 0.5, a product just under a whole number would lose a frame.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.Step(kFrame);
  }
  Engine engine;
};

TEST_F(SceneBehavioursTest, ControlSurfacesStopAtTheirLimits) {
  struct Case {
    std::string component;
    std::vector<KeyCode> held;
    int axis;        // 0 x (elevators), 2 z (joysticks)
    float expected;  // stored euler angle after holding
  };
  // Angles are read back in the range 0 to 360, so a stop at -30 appears as 330. Holding both keys
  // cancels out to 0, and the last row for each component holds a key that belongs only to the
  // other one.
  const std::vector<Case> cases = {
      {"elevators", {KeyCode::S}, 0, 40},
      {"elevators", {KeyCode::A}, 0, 330},
      {"elevators", {KeyCode::A, KeyCode::S}, 0, 0},
      {"elevators", {KeyCode::Z}, 0, 0},
      {"joysticks", {KeyCode::Z}, 2, 30},
      {"joysticks", {KeyCode::X}, 2, 330},
      {"joysticks", {KeyCode::Z, KeyCode::X}, 2, 0},
      {"joysticks", {KeyCode::A}, 2, 0},
  };
  for (const Case& c : cases) {
    GameObject& go = engine.CreateObject(c.component);
    // The yaw of 25 is there to be preserved: the component may change its own axis but must not
    // reset the others.
    go.transform().SetLocalEulerAngles(Vector3(0, 25, 0));
    // The component is created by its registered class name, so the strings in the table must
    // match those names exactly.
    go.AddComponent(c.component);
    for (KeyCode k : c.held) Input::SimulateKey(k, true);
    // Three seconds is meant to be long enough to reach the stop, so the result shows the limit
    // and not the speed.
    Run(3);
    for (KeyCode k : c.held) Input::SimulateKey(k, false);
    Run(0.5);  // released: the surface stays where it stopped
    const Vector3 e = go.transform().localEulerAngles();
    EXPECT_NEAR(e[c.axis], c.expected, 0.01f) << c.component << " " << c.held.size();
    EXPECT_NEAR(e.y, 25, 0.01f) << c.component;
    // Removes the surface at once, so it does not go on reacting to the keys of the next case.
    engine.DestroyImmediate(go);
  }
}

TEST_F(SceneBehavioursTest, ElevatorsFollowTheKeysAtTurnSpeedAndHonourTheirLowLimit) {
  GameObject& go = engine.CreateObject("Elevator");
  elevators& e = go.AddComponent<elevators>();
  e.turnSpeed = 20;
  // This field is the lower limit in degrees, not the current angle.
  e.angle = -10;
  Input::SimulateKey(KeyCode::S, true);
  Run(1);
  // One second at 20 degrees per second from 0 gives 20, still short of the upper stop at 40.
  EXPECT_NEAR(go.transform().localEulerAngles().x, 20, 0.01f);
  Input::SimulateKey(KeyCode::S, false);
  Input::SimulateKey(KeyCode::A, true);
  Run(3);
  // Three seconds back would lead from 20 to -40, but the limit of -10 holds it, which reads as
  // 350.
  EXPECT_NEAR(go.transform().localEulerAngles().x, 350, 0.01f);
}

TEST_F(SceneBehavioursTest, MaterialSwitcherCyclesOnKeyNine) {
  GameObject& go = engine.CreateObject("Screen");
  MeshRenderer& r = go.AddComponent<MeshRenderer>();
  materialsw& sw = go.AddComponent<materialsw>();
  std::vector<MaterialPtr> mats = {std::make_shared<Material>(), std::make_shared<Material>(),
                                   std::make_shared<Material>()};
  sw.myMaterials = mats;
  engine.Step(kFrame);
  std::vector<MaterialPtr> applied;
  for (int press = 0; press < 4; ++press) {
    Input::SimulateKey(KeyCode::Alpha9, true);
    engine.Step(kFrame);
    engine.Step(kFrame);  // still held: no second press
    Input::SimulateKey(KeyCode::Alpha9, false);
    // The step with the key up is needed so that the next pass of the loop counts as a new press.
    engine.Step(kFrame);
    applied.push_back(r.sharedMaterial());
  }
  // Four presses on three materials show the wrap: the fourth applies the first material again.
  // The index names the material to apply next, so it then stands at 1.
  EXPECT_EQ(applied, (std::vector<MaterialPtr>{mats[0], mats[1], mats[2], mats[0]}));
  EXPECT_EQ(sw.NextMaterial, 1);

  // Keypad 9 is not the key.
  Input::SimulateKey(KeyCode::Keypad9, true);
  Run(0.1);
  EXPECT_EQ(sw.NextMaterial, 1);
}

TEST_F(SceneBehavioursTest, MaterialSwitcherIndexOutsideTheListRestartsTheCycle) {
  GameObject& go = engine.CreateObject("Screen");
  MeshRenderer& r = go.AddComponent<MeshRenderer>();
  materialsw& sw = go.AddComponent<materialsw>();
  auto m0 = std::make_shared<Material>();
  auto m1 = std::make_shared<Material>();
  // The renderer starts with m1 so that an unchanged material can be told from m0, which a restart
  // would apply.
  r.sharedMaterials = {m1};
  sw.myMaterials = {m0, m1};
  sw.NextMaterial = 7;
  // Index 7 is outside a list of two, so this call applies nothing and just sets the index to 0.
  // The call after it applies m0.
  sw.NextMaterialUsed();
  EXPECT_EQ(r.sharedMaterial(), m1);
  EXPECT_EQ(sw.NextMaterial, 0);
  sw.NextMaterialUsed();
  EXPECT_EQ(r.sharedMaterial(), m0);

  // Below the list as well: one press restarts, it does not count upward.
  for (int below : {-1, -5}) {
    SCOPED_TRACE(below);
    // The previous pass ended with m0 applied, so m1 is put back to make "unchanged" visible
    // again.
    r.sharedMaterials = {m1};
    sw.NextMaterial = below;
    sw.NextMaterialUsed();
    EXPECT_EQ(r.sharedMaterial(), m1);
    EXPECT_EQ(sw.NextMaterial, 0);
    sw.NextMaterialUsed();
    EXPECT_EQ(r.sharedMaterial(), m0);
  }

  // This object has neither a renderer nor any materials, so the call has to cope with both being
  // absent and leave the index at 0.
  materialsw& none = engine.CreateObject("Empty").AddComponent<materialsw>();
  none.NextMaterialUsed();
  EXPECT_EQ(none.NextMaterial, 0);
}

TEST_F(SceneBehavioursTest, SpinningPropsTurnAboutTheirOwnAxes) {
  GameObject& prop = engine.CreateObject("Fan");
  // With the prop tilted by 90 degrees, its own y axis and the world's y axis differ, so turning
  // about the wrong one would be caught.
  prop.transform().SetRotation(Quaternion::Euler(90, 0, 0));
  prop.AddComponent<AutoRotate>();
  GameObject& rotor = engine.CreateObject("Rotor");
  rotor.transform().SetPosition(Vector3(3, 2, 1));
  rotor.AddComponent<spin>();
  // The spin check implies 360 degrees per second, so a quarter second gives 90. A full second
  // would bring the rotor back to its start and prove nothing.
  Run(0.25);
  // AutoRotate: 40 deg/s about the prop's own (tilted) y axis, 0.25 s = 10 deg.
  const Quaternion expected = Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 10, 0);
  // The 10 degree turn is multiplied on the right, which applies it in the prop's tilted frame. On
  // the left it would be a turn about the world axis.
  EXPECT_LT(Quaternion::Angle(prop.transform().rotation(), expected), 0.05f);
  // spin: a quarter turn in the negative sense about forward, in place.
  EXPECT_LT(Quaternion::Angle(rotor.transform().rotation(), Quaternion::AngleAxis(-90, Vector3::forward())), 0.05f);
  EXPECT_LT(Vector3::Distance(rotor.transform().position(), Vector3(3, 2, 1)), 1e-4f);
}

// A patrol walks its loop at its pace, waits at each waypoint, goes round
// again, and stops where it is once a soldier of it has seen the player.
TEST_F(SceneBehavioursTest, PatrolWalksItsLoopAndStopsOnceAlerted) {
  GameObject& squad = engine.CreateObject("Squad");
  auto& patrol = squad.AddComponent<Patrol>();
  // The legs are 8, 6 and 10 m long, so at 2 m/s they take 4, 3 and 5 s, with a 1 s pause at each
  // point. The Run times below follow this timetable.
  patrol.waypoints = {{0, 0, 0}, {0, 0, 8}, {6, 0, 8}};
  patrol.speed = 2;
  patrol.pause = 1;
  patrol.walkBool = "Walking";
  GameObject& soldier = engine.CreateObject("Soldier", &squad.transform());
  // The soldier is offset along x only, so the first leg, which runs along z, must leave its world
  // x at 1.
  soldier.transform().SetLocalPosition({1, 0, 0});
  auto& anim = soldier.AddComponent<Animator>();
  auto z = [&] { return squad.transform().position().z; };
  Run(0.1);  // at the first waypoint already: its pause
  EXPECT_NEAR(z(), 0, 1e-4);
  // About 1.1 s have passed, so the first pause is over and the walk flag is set on the Animator
  // of a child, not of the squad itself.
  Run(1.0);
  EXPECT_TRUE(anim.GetBool("Walking"));
  // At about 3.1 s the squad has walked for roughly two seconds, hence near 4 m. The tolerance
  // takes in the frames around the end of the pause.
  Run(2.0);
  EXPECT_NEAR(z(), 4, 0.2f) << "2 m/s";
  EXPECT_NEAR(soldier.transform().position().x, 1, 1e-4) << "the soldiers move with the squad";
  Run(2.1);  // reaches (0, 0, 8), waits a second there
  EXPECT_NEAR(z(), 8, 1e-3);
  EXPECT_FALSE(anim.GetBool("Walking")) << "standing at a waypoint";
  Run(4.0);  // on to (6, 0, 8), then round again
  EXPECT_NEAR(squad.transform().position().x, 6, 1e-3);
  // The heading is the index of the waypoint being walked to, and it has wrapped from 2 to 0 by
  // the time the squad stands at the third point.
  EXPECT_EQ(patrol.heading(), 0) << "round again";
  Run(1.5);
  // Taken in the middle of a leg, so the stop is tested while the squad is moving and not during a
  // pause.
  const Vector3 before = squad.transform().position();
  EXPECT_LT(before.x, 6) << "walking back to the start";
  // The alert is read from a soldier's Animator. A single soldier with this flag set halts the
  // whole squad.
  anim.SetBool("PlayerInRange", true);
  Run(3.0);
  EXPECT_TRUE(patrol.halted());
  // One frame at 2 m/s covers about 0.033 m, so the limit of 0.05 allows a single further frame of
  // walking and no more.
  EXPECT_LT((squad.transform().position() - before).magnitude(), 0.05f) << "stays to fight";
  EXPECT_FALSE(anim.GetBool("Walking"));
}

// The level's look goes to the scene's sun and render settings when the
// level root comes on; the scene's values stand until then.
TEST_F(SceneBehavioursTest, LevelLookTakesOverTheSunAndSkyWhenItsLevelComesOn) {
  GameObject& sunObj = engine.CreateObject("Sun");
  auto& sun = sunObj.AddComponent<Light>();
  auto& settings = engine.CreateObject("RenderSettings").AddComponent<RenderSettings>();
  settings.skyColor = Color(0.1f, 0.2f, 0.3f, 1);
  GameObject& level = engine.CreateObject("Level");
  // The level is switched off before the component is added, so all the fields below can be filled
  // in before the look is applied.
  level.SetActive(false);
  auto& look = level.AddComponent<LevelLook>();
  look.sunColor = Color(1, 0.6f, 0.4f, 1);
  look.sunIntensity = 0.7f;
  look.sunAngles = {12, 250, 0};
  look.skyColor = Color(0.4f, 0.45f, 0.7f, 1);
  look.fogStart = 40;
  look.fogEnd = 200;
  Run(0.1);
  EXPECT_FLOAT_EQ(settings.skyColor.b, 0.3f) << "a dormant level changes nothing";
  level.SetActive(true);
  // No engine step lies between SetActive and these checks, so the look has to be applied within
  // that call.
  EXPECT_FLOAT_EQ(sun.color.g, 0.6f);
  EXPECT_FLOAT_EQ(sun.intensity, 0.7f);
  // The light shines along forward, so -f.y is the sine of its angle below the horizontal. It must
  // come back as the 12 degrees of pitch that were set.
  const Vector3 f = sunObj.transform().forward();
  EXPECT_NEAR(std::asin(-f.y) * 180 / 3.14159265f, 12, 0.1f) << "a low sun";
  EXPECT_FLOAT_EQ(settings.skyColor.b, 0.7f);
  // The test sets the fog distances but never the switch, so turning the fog on is the look's own
  // doing.
  EXPECT_TRUE(settings.fog);
  EXPECT_FLOAT_EQ(settings.fogStart, 40);
  EXPECT_FLOAT_EQ(settings.fogEnd, 200);
}

TEST_F(SceneBehavioursTest, MOrbitMovesOnlyWhileThePrimaryButtonIsHeld) {
  GameObject& target = engine.CreateObject("Target");
  GameObject& cam = engine.CreateObject("Camera");
  cam.transform().SetPosition(Vector3(0, 0, -10));
  MOrbit& orbit = cam.AddComponent<MOrbit>();
  Rigidbody& body = cam.AddComponent<Rigidbody>();
  body.useGravity = false;
  orbit.target = &target.transform();
  engine.Step(kFrame);
  // The body was added after the orbit, yet its rotation is frozen by the end of the first step.
  // The mask comparison requires all the rotation bits and ignores any others.
  EXPECT_EQ(body.constraints & Rigidbody::FreezeRotation, Rigidbody::FreezeRotation);

  Input::SimulateAxis("Mouse X", 1.0f);
  Input::SimulateAxis("Mouse Y", 1.0f);
  // Moving the target as well shows that the camera does not follow it either while the button is
  // up.
  target.transform().SetPosition(Vector3(4, 0, 0));
  Run(0.5);
  EXPECT_EQ(cam.transform().position(), Vector3(0, 0, -10));
  EXPECT_EQ(orbit.yaw(), 0);

  Input::SimulateMouseButton(0, true);
  engine.Step(kFrame);
  // One frame with the axis at 1 turns the camera by 1 * 250 * 0.02 = 5 degrees.
  EXPECT_NEAR(orbit.yaw(), 1.0f * 250 * 0.02f, 1e-3f);
  // Moving the pointer up lowers the elevation, here by 2.4 degrees for one axis unit in one
  // frame.
  EXPECT_NEAR(orbit.elevation(), -2.4f, 1e-3f);
  // After the target moved, the camera was about 10.77 away from it. The first dragged frame
  // places it on a circle of radius 10 around the new position.
  EXPECT_NEAR(Vector3::Distance(cam.transform().position(), target.transform().position()), 10, 1e-3f);
  const Vector3 toTarget = (target.transform().position() - cam.transform().position()).normalized();
  EXPECT_LT(Vector3::Angle(cam.transform().forward(), toTarget), 0.05f);
}

TEST_F(SceneBehavioursTest, MOrbitElevationStaysWithinItsLimits) {
  GameObject& target = engine.CreateObject("Target");
  GameObject& cam = engine.CreateObject("Camera");
  cam.transform().SetPosition(Vector3(0, 0, -10));
  // Looking 10 degrees up: stored as 350, yet an elevation of -10.
  cam.transform().SetRotation(Quaternion::Euler(-10, 0, 0));
  MOrbit& orbit = cam.AddComponent<MOrbit>();
  orbit.target = &target.transform();
  Input::SimulateMouseButton(0, true);
  // The button is held without pointer movement, so the starting elevation must survive being run
  // through the limits. Taken as 350 it would be cut down to 80.
  Run(0.1);
  EXPECT_NEAR(orbit.elevation(), -10, 1e-3f);  // no jump to the top limit
  // At 2.4 degrees per unit, -20 adds 48 each frame: -10 goes to 38, and the next frame would be
  // 86 but stops at 80.
  Input::SimulateAxis("Mouse Y", -20.0f);
  Run(1);
  EXPECT_NEAR(orbit.elevation(), 80, 1e-3f);
  // The other way it goes 80, 32, -16, and then stops at -20 instead of reaching -64.
  Input::SimulateAxis("Mouse Y", 20.0f);
  Run(1);
  EXPECT_NEAR(orbit.elevation(), -20, 1e-3f);
}

// Sets up a camera 5 units from its target, with physics installed so that colliders can obstruct
// the view. The base class owns the engine and is built first, so the two object references can be
// taken from it in the initialiser list.
class DragMouseOrbitTest : public SceneBehavioursTest {
 protected:
  DragMouseOrbitTest() : target(engine.CreateObject("Target")), cam(engine.CreateObject("Camera")) {
    PhysicsWorld::Install(engine);
    cam.transform().SetPosition(Vector3(0, 0, -5));
    orbit = &cam.AddComponent<DragMouseOrbit>();
    orbit->target = &target.transform();
    // Bit 8 of the mask stands for layer 8, the layer Wall uses by default. Changing one without
    // the other would make the walls invisible to the camera.
    orbit->Layermask = 1 << 8;
  }
  float CameraDistance() const { return Vector3::Distance(cam.transform().position(), target.transform().position()); }
  // The box is 1 unit deep, so its faces lie half a unit in front of and behind the given
  // position.
  GameObject& Wall(const Vector3& at, int layer = 8) {
    GameObject& wall = engine.CreateObject("Wall");
    wall.SetLayer(layer);
    wall.transform().SetPosition(at);
    wall.AddComponent<BoxCollider>().size = Vector3(4, 4, 1);
    return wall;
  }
  GameObject& target;
  GameObject& cam;
  // Points to the component on cam and does not own it. It is set in the constructor, before any
  // test body runs.
  DragMouseOrbit* orbit = nullptr;
};

TEST_F(DragMouseOrbitTest, KeepsItsDistanceWithNothingInTheWayAndZoomsWithinLimits) {
  Run(0.5);
  EXPECT_NEAR(CameraDistance(), 5, 1e-3f);
  EXPECT_NEAR(orbit->distance, 5, 1e-3f);

  Input::SimulateScroll(2);  // 0.2 on the wheel axis: 1 metre in
  // The second step also shows that one scroll is counted once: applied again it would give 3, not
  // 4.
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_NEAR(orbit->distance, 4, 1e-3f);
  EXPECT_NEAR(CameraDistance(), 4, 1e-3f);

  // Unlike the scroll above, this axis value stays on every frame. It therefore runs into the near
  // limit of 0.5, and with the sign reversed into the far limit of 15.
  Input::SimulateAxis("Mouse ScrollWheel", 1.0f);
  Run(0.5);
  EXPECT_NEAR(orbit->distance, 0.5f, 1e-4f);
  Input::SimulateAxis("Mouse ScrollWheel", -1.0f);
  Run(1);
  EXPECT_NEAR(orbit->distance, 15, 1e-4f);
  EXPECT_NEAR(CameraDistance(), 15, 1e-3f);
}

TEST_F(DragMouseOrbitTest, AnObstaclePullsTheCameraInAndTheDistanceStaysAfterItGoes) {
  // One step without the wall lets the camera settle at its normal distance before it is
  // obstructed.
  engine.Step(kFrame);
  // Near face 4 m from the target: the camera comes in to 5 - 4 = 1 m.
  GameObject& wall = Wall(Vector3(0, 0, -4.5f));
  Run(0.2);
  EXPECT_NEAR(orbit->distance, 1, 0.02f);
  EXPECT_NEAR(CameraDistance(), 1, 0.02f);

  engine.DestroyImmediate(wall);
  Run(0.5);
  // The obstacle changed the distance field itself, not just the camera's position for that frame.
  // Removing the wall therefore leaves nothing to return to.
  EXPECT_NEAR(orbit->distance, 1, 0.02f);

  // Four scroll units are 0.4 on the axis, or 2 m at the 5 m per axis unit seen above, so 1
  // becomes 3.
  Input::SimulateScroll(-4);  // out by 2 m
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_NEAR(orbit->distance, 3, 0.02f);
  EXPECT_NEAR(CameraDistance(), 3, 0.02f);
}

TEST_F(DragMouseOrbitTest, ObstaclesOutsideTheMaskAreIgnored) {
  // The wall stands squarely between the camera at z = -5 and the target, but on layer 0, whose
  // bit is not in the mask.
  Wall(Vector3(0, 0, -3), 0);
  Run(0.5);
  EXPECT_NEAR(orbit->distance, 5, 1e-3f);
}

TEST_F(DragMouseOrbitTest, DragKeepsTurningAfterReleaseAndElevationStaysInItsLimits) {
  engine.Step(kFrame);
  Input::SimulateMouseButton(0, true);
  Input::SimulateAxis("Mouse X", 0.5f);
  engine.Step(kFrame);
  engine.Step(kFrame);
  Input::SimulateMouseButton(0, false);
  // The axis goes back to 0 along with the button, so any turning after this comes from the speed
  // left over from the drag.
  Input::SimulateAxis("Mouse X", 0.0f);
  engine.Step(kFrame);
  const float yawAtRelease = orbit->yaw();
  EXPECT_GT(yawAtRelease, 0);
  Run(0.5);
  const float drift = orbit->yaw() - yawAtRelease;
  EXPECT_GT(drift, 0);  // momentum
  // Twenty seconds give the leftover speed time to fade. The second that follows may then add no
  // more than 0.01 degrees.
  Run(20);
  const float settled = orbit->yaw();
  Run(1);
  EXPECT_NEAR(orbit->yaw(), settled, 0.01f);  // and it dies away

  Input::SimulateMouseButton(0, true);
  // Large swings in both directions push against each limit, and smaller ones follow from there.
  // The limits are checked after every frame, because a brief overshoot would be missed by a check
  // at the end.
  for (float dy : {-30.0f, 30.0f, -5.0f, 12.0f}) {
    Input::SimulateAxis("Mouse Y", dy);
    for (int i = 0; i < 30; ++i) {
      engine.Step(kFrame);
      ASSERT_GE(orbit->elevation(), orbit->yMinLimit);
      ASSERT_LE(orbit->elevation(), orbit->yMaxLimit);
    }
  }
  // Turning must not affect the distance, which is still what it was before all the dragging.
  EXPECT_NEAR(CameraDistance(), 5, 1e-3f);
}

// Needs no engine or component, since the class description is found in the registry by name.
TEST(SeparatorAttributeTest, IsAnAnnotationInTheReflectionDataOnly) {
  const ClassInfo* info = ClassRegistry::Find("DragMouseOrbit");
  ASSERT_NE(info, nullptr);
  const FieldInfo* zoom = info->FindField("distanceMin");
  ASSERT_NE(zoom, nullptr);
  SeparatorAttribute sep;
  // Parse reports through its return value whether the annotation is a separator and fills in sep.
  // The field distance, checked below, has none and must give false.
  ASSERT_TRUE(SeparatorAttribute::Parse(zoom->annotation, sep));
  EXPECT_EQ(sep.title, "Zoom");
  EXPECT_FALSE(SeparatorAttribute::Parse(info->FindField("distance")->annotation, sep));
  EXPECT_EQ(std::string(SeparatorAttribute()), "Separator:");
}

}  // namespace
