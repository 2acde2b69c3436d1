// The helicopter as flown: engine force build-up and drain, hover, the climb
// catch of 5000 per unit of height lost, the yaw dead band, the visible
// body's tilt limits, the height cap, rotors, engine sound, gun and
// rockets, the on-screen fire button, and a frozen game that moves nothing.
#include <gtest/gtest.h>

#include "AircraftFixtures.h"
#include "platform/audio/AudioSource.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/TouchButton.h"
#include "vehicles/HeliController.h"
#include "vehicles/HeliPropeller.h"
#include "vehicles/HeliSounds.h"
#include "vehicles/HeliWeapons.h"

namespace aircrafttest {

namespace {

// Expected values are written in terms of the physics step, so they follow it if its length
// changes. Worked numbers in the comments below assume a step of 0.02 s.
constexpr float kDt = Engine::fixedDeltaTime;

// A helicopter built in code with round settings. The tables in this file are worked out from
// these numbers, such as mass 100 and maximum force 2000, so changing one here means working out
// the expected values again.
struct HeliWorld {
  // `inLevel` places the helicopter as stages are placed in a mission,
  // under /Levels/Level1, instead of at the top of the scene.
  explicit HeliWorld(bool gravity = true, Vector3 at = {0, 50, 0}, bool inLevel = false) {
    Log::SetEcho(false);
    VirtualInput::ResetAll();
    Input::ResetAll();
    Transform* level = nullptr;
    if (inLevel) level = &engine.CreateObject("Level1", &engine.CreateObject("Levels").transform()).transform();
    heli = &engine.CreateObject("Helicopter", level);
    // Kept inactive while its parts are added and switched on at the very end, so its components
    // start with the body, rotor, sound and weapons already in place.
    heli->SetActive(false);
    // Rays cast from the helicopter start close to its own hull; on the layer raycasts skip, the
    // hull cannot be what they hit.
    heli->SetLayer(Physics::IgnoreRaycastLayer);
    heli->transform().SetPosition(at);
    body = &heli->AddComponent<Rigidbody>();
    body->mass = 100;
    // With no drag from the physics engine, speed and spin change only through gravity and the
    // controller, and the expected values need no extra term.
    body->drag = 0;
    body->angularDrag = 0;
    body->useGravity = gravity;
    heli->AddComponent<BoxCollider>().size = {2, 2, 4};
    ctl = &heli->AddComponent<HeliController>();
    ctl->EnableControls = true;
    // The height and speed caps are set out of reach here; the tests of the caps lower them.
    ctl->MaxHeight = 1000;
    ctl->MaxSpeed = 1000;
    ctl->moveSpeed = 400;
    ctl->MaxAngle = 30;
    ctl->MaxEngineForce = 2000;
    ctl->RotationSpeed = 1.5f;
    ctl->TiltSpeed = 2;
    ctl->bodyTiltSpeed = 20;
    ctl->bodyTiltBackSpeed = 3;
    ctl->rayDistanceDown = 1.5f;
    ctl->StabilizationForce = 5;
    engine.CreateObject("HeliPivot", &heli->transform());
    // The visible body is a child that tilts by itself, apart from the rigidbody's own rotation.
    // Tests read bank and pitch from it.
    shown = &engine.CreateObject("Body", &heli->transform()).transform();
    ctl->copterBody = *shown;

    GameObject& rotor = engine.CreateObject("MainRotor", &shown->transform());
    propeller = &rotor.AddComponent<HeliPropeller>();
    blades = &engine.CreateObject("Blades", &rotor.transform()).transform();
    GameObject& blur = engine.CreateObject("Blur", &rotor.transform());
    blurRenderer = &blur.AddComponent<MeshRenderer>();
    // The fixture keeps hold of the material it hands out, so a test can tell whether the rotor
    // fades this one or a copy.
    sharedBlur = std::make_shared<Material>();
    blurRenderer->SetSharedMaterial(sharedBlur);
    propeller->HeliBlades = blades->gameObject();
    propeller->BladesBlur = blur;

    GameObject& sound = engine.CreateObject("EngineSound", &heli->transform());
    engineSound = &sound.AddComponent<AudioSource>();
    sounds = &sound.AddComponent<HeliSounds>();

    GameObject& weaponsObject = engine.CreateObject("Weapons", &heli->transform());
    weapons = &weaponsObject.AddComponent<HeliWeapons>();
    // Order matters: entry 0 is the gun under the nose, 1 the right launcher and 2 the left one.
    // Tests use these indices to tell which weapon fired.
    const Vector3 pivots[] = {{0, -1, 3}, {1.5f, -0.5f, 2}, {-1.5f, -0.5f, 2}};
    for (int i = 0; i < 3; ++i) {
      GameObject& p = engine.CreateObject("Pivot" + std::to_string(i), &weaponsObject.transform());
      p.transform().SetLocalPosition(pivots[i]);
      p.AddComponent<AudioSource>().playOnAwake = false;
      ParticleSystem& ps = p.AddComponent<ParticleSystem>();
      ps.playOnAwake = false;
      ps.looping = false;
      // Nothing is emitted unless a weapon asks for it, and particles live for 30 seconds, longer
      // than any test runs. A pivot's particle count is therefore the number of its shots.
      ps.emissionRate = 0;
      ps.startLifetime = 30;
      ps.startSpeed = 0;
      particles.push_back(&ps);
      weapons->WeaponsPivot.emplace_back(p);
    }
    counter = &engine.CreateObject("Counter").AddComponent<StepCounter>();
    heli->SetActive(true);
  }
  ~HeliWorld() {
    VirtualInput::ResetAll();
    Input::ResetAll();
  }

  // Advances by physics steps and not by frames, as the flight model's expected values are worked
  // out per step.
  void Step(int n = 1) { Steps(engine, *counter, n); }
  void Seconds(double s) {
    const double end = engine.time() + s - 1e-9;
    while (engine.time() < end) engine.Step(kFrame);
  }
  // Shots so far at each pivot, in pivot order.
  std::vector<int> Emitted() const {
    std::vector<int> n;
    for (auto* p : particles) n.push_back(p->particleCount());
    return n;
  }
  // A target floats without gravity, so it stays at rest until something pushes it and any speed
  // it has comes from a hit or blast. The low default mass makes the push easy to measure.
  GameObject& AddTarget(Vector3 at, float mass = 10) {
    GameObject& t = engine.CreateObject("Target");
    t.transform().SetPosition(at);
    t.AddComponent<BoxCollider>().size = {2, 2, 2};
    Rigidbody& rb = t.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.mass = mass;
    return t;
  }

  // The engine owns the objects; the raw pointers below are borrowed from it and are valid only as
  // long as this world lives.
  Engine engine;
  GameObject* heli = nullptr;
  Rigidbody* body = nullptr;
  HeliController* ctl = nullptr;
  Transform* shown = nullptr;
  HeliPropeller* propeller = nullptr;
  Transform* blades = nullptr;
  MeshRenderer* blurRenderer = nullptr;
  MaterialPtr sharedBlur;
  AudioSource* engineSound = nullptr;
  HeliSounds* sounds = nullptr;
  HeliWeapons* weapons = nullptr;
  std::vector<ParticleSystem*> particles;
  StepCounter* counter = nullptr;
};

}  // namespace

TEST(HeliFlight, ControlsOffDrainsTheEngineAndGivesNoLift) {
  HeliWorld w;
  w.ctl->EnableControls = false;
  VirtualInput::SetAxis("Up/Down", 1);  // not read while the controls are off
  w.Step(1);
  // The force starts at 1300 and loses 0.6 plus 0.3 of the maximum per second, 600.6 in all. One
  // step takes off about 12.01, leaving 1287.99.
  EXPECT_NEAR(w.ctl->CurEngineForce, 1300 - (0.6f * kDt + 0.3f * 2000 * kDt), 1e-3);
  w.Step(49);
  EXPECT_LT(w.body->velocity().y, -8.5f) << "falls nearly freely: no lift force";
  // At 600.6 per second, 1300 is used up after about 2.2 seconds. By 120 steps, or 2.4 seconds,
  // the force has to sit at 0 and not go below it.
  w.Step(70);
  EXPECT_EQ(w.ctl->CurEngineForce, 0) << "stops at 0";
  EXPECT_FALSE(w.ctl->takeOff());
}

// A half-pushed lever holds the engine force except for a drain of 0.6 per second. Only the
// centred lever also builds it up, by 0.9 of the maximum per second: 36 in one step, less 0.012.
TEST(HeliFlight, LiftValuesOtherThanOneAndMinusOneHover) {
  struct Case {
    float upDown;
    float forceAfterOneStep;
  };
  const Case cases[] = {
      {0.5f, 1300 - 0.6f * kDt},
      {-0.5f, 1300 - 0.6f * kDt},
      {0.25f, 1300 - 0.6f * kDt},
      {0.0f, 1300 - 0.6f * kDt + 0.9f * 2000 * kDt},  // steers toward 0.9 x max
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upDown);
    HeliWorld w;
    VirtualInput::SetAxis("Up/Down", c.upDown);
    w.engine.Step(kFrame);  // the axis shows from this frame
    // The change over one step is compared, not the force itself, because the frame above may
    // already have moved it. Taking 1300 off the table value leaves the same change.
    const float before = w.ctl->CurEngineForce;
    w.Step(1);
    EXPECT_NEAR(w.ctl->CurEngineForce - before, c.forceAfterOneStep - 1300, 1e-3);
    w.Step(49);
    // mass x 9.75 against gravity's 9.81: a slow sink of about 0.06 per
    // second (less the drift damping), far from a free fall.
    EXPECT_LT(w.body->velocity().y, -0.04f);
    EXPECT_GT(w.body->velocity().y, -0.07f);
  }
}

// Height lost since the last step adds 5000 per unit to the lift, so 0.1 gives 500 and 0.5 gives
// 2500. Height gained adds nothing; the lift is never cut for it.
TEST(HeliFlight, ClimbCatchesHeightLostSinceTheLastStep) {
  struct Case {
    const char* name;
    float drop;
    float extra;
  };
  const Case cases[] = {{"level", 0, 0}, {"dropped 0.1", 0.1f, 500}, {"dropped 0.5", 0.5f, 2500}, {"rose", -0.2f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without gravity, the speed after one step comes from the lift alone.
    HeliWorld w(false);
    w.ctl->EnableControls = false;  // hold still while settling
    w.Step(2);
    w.ctl->EnableControls = true;
    VirtualInput::SetAxis("Up/Down", 1);
    w.engine.Step(kFrame);
    w.Step(0);
    // The controller remembers its height from the last step. Putting the helicopter below that by
    // hand looks to it like a fall of exactly that much.
    const float y0 = w.ctl->lastPos().y;
    w.heli->transform().SetPosition({0, y0 - c.drop, 0});
    w.body->SetVelocity({});
    const float force = w.ctl->CurEngineForce;
    // 600 is 30 percent of the maximum, the share above which the helicopter counts as airborne.
    ASSERT_GT(force, 600);
    w.Step(1);
    // The force first drains and builds up for this step, then 0.8 of it lifts. From 1300 it
    // becomes 1331.99, which lifts with 1065.6; over mass 100 for one step that is 0.213 of speed.
    // A drop of 0.1 adds 500 and makes it 0.313.
    const float lift = c.extra + 0.8f * (force - 0.6f * kDt + 0.8f * 2000 * kDt);
    EXPECT_NEAR(w.body->velocity().y, lift / 100 * kDt, 1e-3);
  }
}

// Exactly 0.5 either way is inside the dead band and leaves spin and bank alone. Just past it the
// spin heads for the full 1.5, not a share of it: 0.4 becomes 0.422 at 0.51 and 0.362 at -0.51,
// while the bank moves by 0.4 degrees. At 0.2 both fade toward zero, to 0.36 and 9.4.
TEST(HeliFlight, YawDeadBandAndBodyBankStep) {
  struct Case {
    float h;
    float yawRate;
    float bank;
  };
  const Case cases[] = {
      {0.5f, 0.4f, 10},
      {-0.5f, 0.4f, 10},
      {0.51f, 0.4f + (1.5f - 0.4f) * kDt, 10 - 20 * kDt},
      {-0.51f, 0.4f + (-1.5f - 0.4f) * kDt, 10 + 20 * kDt},
      {0.2f, 0.4f * (1 - kDt * 5), 10 * (1 - kDt * 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    HeliWorld w;
    // Half lift keeps climbing and sinking out of the test, leaving the turn as the one control in
    // use.
    VirtualInput::SetAxis("Up/Down", 0.5f);
    VirtualInput::SetAxis("Horizontal", c.h);
    w.engine.Step(kFrame);
    w.Step(0);
    w.body->SetAngularVelocity({0, 0.4f, 0});
    w.shown->SetLocalEulerAngles({0, 0, 10});
    w.Step(1);
    EXPECT_NEAR(w.body->angularVelocity().y, c.yawRate, 1e-3);
    // Euler angles read from 0 to 360, so a bank to the other side would show as 330; ClampAngle
    // turns that into -30 before the comparison.
    EXPECT_NEAR(HeliController::ClampAngle(w.shown->localEulerAngles().z), c.bank, 1e-3);
  }
}

// Bank stops at MaxAngle, 30 degrees, and pitch at 20. Bank has the opposite sign to the stick,
// while pitch has the same sign.
TEST(HeliFlight, VisibleBodyStopsAtItsBankAndPitchLimits) {
  struct Case {
    const char* axis;
    float value;
    bool roll;
    float limit;
  };
  const Case cases[] = {{"Horizontal", 1, true, -30},
                        {"Horizontal", -1, true, 30},
                        {"Vertical", 1, false, 20},
                        {"Vertical", -1, false, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.value));
    HeliWorld w;
    VirtualInput::SetAxis("Up/Down", 0.5f);
    VirtualInput::SetAxis(c.axis, c.value);
    // At 20 degrees per second the 30 degree limit takes 1.5 seconds, or 75 steps; 150 leave time
    // to show that the tilt stays there.
    w.Step(150);
    const Vector3 e = w.shown->eulerAngles();
    const float angle = HeliController::ClampAngle(c.roll ? e.z : e.x);
    // The body may pass its limit by up to one step of tilt, 0.4 degrees, so 30.4 is still
    // accepted.
    const float step = 20 * kDt;
    EXPECT_GE(std::fabs(angle), std::fabs(c.limit) - 1e-3);
    EXPECT_LT(std::fabs(angle), std::fabs(c.limit) + step + 1e-3);
    // The product is positive only if the angle and its limit have the same sign.
    EXPECT_GT(angle * c.limit, 0) << "tilts the right way";
  }
}

TEST(HeliFlight, HeightCapSinksOnePercentOfTheExcessPerStep) {
  HeliWorld w(false, {0, 120, 0});
  // With controls and gravity off, the cap is the only thing left that moves the helicopter.
  w.ctl->EnableControls = false;
  w.ctl->MaxHeight = 100;
  w.Step(1);
  EXPECT_NEAR(w.heli->transform().position().y, 119.8f, 1e-3);
  w.Step(9);
  // Each step keeps 99 percent of the height above the cap. The 20 of excess becomes 19.8 after
  // one step and about 18.09 after ten, so the helicopter nears the cap without jumping to it.
  EXPECT_NEAR(w.heli->transform().position().y, 100 + 20 * std::pow(0.99f, 10.0f), 1e-3);
  EXPECT_NEAR(w.heli->transform().position().x, 0, 1e-5);
}

TEST(HeliFlight, FrozenGameAppliesNothingAndStaysFinite) {
  HeliWorld w;
  w.weapons->Bullets = 5;
  // A few steps of real flight come first, so force, spin and blades hold live values when the
  // game freezes.
  w.Step(5);
  w.engine.SetTimeScale(0);
  VirtualInput::SetAxis("Up/Down", 1);
  VirtualInput::SetAxis("Horizontal", 1);
  VirtualInput::SetAxis("Vertical", 1);
  Input::SimulateKey(KeyCode::LeftControl, true);
  // One frozen frame passes with all inputs held before the values are noted; the 121 frames after
  // it must change none of them.
  w.engine.Step(kFrame);
  const float force = w.ctl->CurEngineForce;
  const Vector3 position = w.heli->transform().position();
  const Quaternion tilt = w.shown->localRotation();
  const Vector3 spin = w.body->angularVelocity();
  const Quaternion blades = w.blades->localRotation();
  w.engine.Step(kFrame);
  for (int i = 0; i < 120; ++i) w.engine.Step(kFrame);
  EXPECT_EQ(w.ctl->CurEngineForce, force);
  EXPECT_EQ(w.heli->transform().position(), position);
  EXPECT_EQ(w.shown->localRotation(), tilt);
  EXPECT_EQ(w.body->angularVelocity(), spin);
  EXPECT_EQ(w.blades->localRotation(), blades);
  EXPECT_EQ(w.weapons->Bullets, 5) << "a click on a dialog fires nothing";
  // At time scale 0 a frame lasts no time, and dividing by that would give infinity or
  // not-a-number. These checks would catch it.
  EXPECT_TRUE(std::isfinite(w.ctl->CurEngineForce) && position.isFinite() && w.body->velocity().isFinite());
  EXPECT_TRUE(std::isfinite(w.engineSound->volume) && std::isfinite(w.engineSound->pitch));
}

TEST(HeliRotorsAndSound, FollowTheEngineForce) {
  HeliWorld w;
  VirtualInput::SetAxis("Up/Down", 0.5f);
  w.Step(3);
  const float before = w.blades->localEulerAngles().y;
  w.Step(1);
  // Blade speed, blur and sound all go by this share of the maximum force. It is near 0.65 here,
  // as half lift hardly changes the starting 1300.
  const float ratio = w.ctl->CurEngineForce / 2000;
  EXPECT_NEAR(w.propeller->engineForceValue(), ratio, 1e-5);
  // Full force turns the blades 600 degrees per second, so 0.65 gives 7.8 degrees per step.
  // DeltaAngle keeps the result right when the angle passes 360.
  EXPECT_NEAR(Mathf::DeltaAngle(before, w.blades->localEulerAngles().y), ratio * 600 * kDt, 1e-2);
  ASSERT_NE(w.blurRenderer->sharedMaterial(), w.sharedBlur) << "the blur fades its own copy";
  // The blur's opacity is the share less 0.2, about 0.45 here, so it appears only once the engine
  // is past a fifth of its power.
  EXPECT_NEAR(w.blurRenderer->sharedMaterial()->color.a, ratio - 0.2f, 1e-5);
  EXPECT_EQ(w.sharedBlur->color, Color::white());
  // The sound is read after a full frame, and is compared with the force as it stands after that
  // frame.
  w.engine.Step(kFrame);
  EXPECT_NEAR(w.engineSound->volume, w.ctl->CurEngineForce / 2000, 1e-5);
  EXPECT_NEAR(w.engineSound->pitch, w.engineSound->volume + 0.1f, 1e-5);
}

// In a mission the topmost parent is the "Levels" object, not the helicopter, so a rotor that
// looked for its controller at the root would find none.
TEST(HeliRotorsAndSound, RotorsFindTheirHelicopterInsideALevel) {
  HeliWorld w(true, {0, 50, 0}, true);
  ASSERT_EQ(w.heli->transform().root().gameObject().name(), "Levels");
  // Cleared so that the count at the end covers only this test's own steps.
  Log::Clear();
  VirtualInput::SetAxis("Up/Down", 0.5f);
  w.Step(3);
  const float before = w.blades->localEulerAngles().y;
  w.Step(1);
  const float ratio = w.ctl->CurEngineForce / 2000;
  EXPECT_NEAR(w.propeller->engineForceValue(), ratio, 1e-5);
  EXPECT_NEAR(Mathf::DeltaAngle(before, w.blades->localEulerAngles().y), ratio * 600 * kDt, 1e-2);
  EXPECT_NEAR(w.blurRenderer->sharedMaterial()->color.a, ratio - 0.2f, 1e-5);
  EXPECT_EQ(Log::Count("HeliPropeller on"), 0) << "no step of the rotor failed";
}

// With a maximum of 0 the share would be 0 divided by 0. It has to come out as 0, leaving the
// volume at 0, the pitch at its base of 0.1 and the blades with a valid rotation.
TEST(HeliRotorsAndSound, NoEngineAtAllIsSilentNotBroken) {
  HeliWorld w;
  w.ctl->MaxEngineForce = 0;
  w.Step(2);
  EXPECT_EQ(w.ctl->CurEngineForce, 0);
  EXPECT_EQ(w.engineSound->volume, 0);
  EXPECT_NEAR(w.engineSound->pitch, 0.1f, 1e-6);
  EXPECT_TRUE(w.blades->localRotation().isFinite());
}

TEST(HeliWeaponsTest, RocketsAlternateFromTheLeftAndMissesSpendAmmunition) {
  HeliWorld w;
  w.body->isKinematic = true;
  w.weapons->Rockets = 3;
  w.weapons->RocketReloadTime = 0.1f;
  Input::SimulateKey(KeyCode::LeftAlt, true);  // "Fire2"
  std::vector<int> launchers;
  std::vector<int> last = w.Emitted();
  // The key is held throughout, and each frame's counts are compared with the last to record the
  // order in which launchers fire. Three rockets go left, right, left, then the empty store stops
  // the fourth.
  for (int i = 0; i < 90; ++i) {
    w.engine.Step(kFrame);
    std::vector<int> now = w.Emitted();
    for (int k = 0; k < 3; ++k)
      if (now[static_cast<size_t>(k)] > last[static_cast<size_t>(k)]) launchers.push_back(k);
    last = now;
  }
  EXPECT_EQ(launchers, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(w.weapons->Rockets, 0);
}

TEST(HeliWeaponsTest, GunNeedsBulletsControlsAndReload) {
  struct Case {
    const char* name;
    int bullets;
    bool controls;
    int shots;
  };
  const Case cases[] = {{"no bullets, no gun", 0, true, 0},
                        {"controls off, no gun", 5, false, 0},
                        {"two bullets, two shots", 2, true, 2},
                        {"reload spaces the shots", 50, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeliWorld w;
    w.body->isKinematic = true;
    w.ctl->EnableControls = c.controls;
    w.weapons->Bullets = c.bullets;
    w.weapons->BulletReloadTime = 0.2f;
    Input::SimulateKey(KeyCode::LeftControl, true);  // "Fire1"
    // Shots fall at about 0, 0.2, 0.4, 0.6 and 0.8 seconds. Stopping at 0.95 is clear of both the
    // fifth shot and a sixth at 1.0, so frame rounding cannot change the count.
    w.Seconds(0.95);
    EXPECT_EQ(w.Emitted()[0], c.shots);
    EXPECT_EQ(w.weapons->Bullets, c.bullets - c.shots);
  }
}

TEST(HeliWeaponsTest, HitsArePushedAfterTheirFlightTime) {
  HeliWorld w;
  w.body->isKinematic = true;
  // The muzzle is at (0, 49, 3) and the target's near face at z 22, hence the 19. At 0.012 s per
  // unit the hit is due after 0.228 seconds, between the two checks below.
  GameObject& target = w.AddTarget({0, 49, 23});  // 19 in front of the gun's muzzle
  // The gun's line at x 0 misses this box, which ends at x -0.5. The left launcher's line at x
  // -1.5 in turn misses the first target, which ends at x -1.
  GameObject& near = w.AddTarget({-1.5f, 49.5f, 30});  // in line with the left launcher
  // One round each, so a held key cannot fire a second shot and blur the timing.
  w.weapons->Bullets = 1;
  w.weapons->Rockets = 1;
  Input::SimulateKey(KeyCode::LeftControl, true);
  w.engine.Step(kFrame);
  w.engine.Step(kFrame);
  Input::SimulateKey(KeyCode::LeftControl, false);
  ASSERT_EQ(w.weapons->Bullets, 0);
  Rigidbody& hit = target.GetComponent<Rigidbody>().Checked();
  w.Seconds(0.15);
  EXPECT_EQ(hit.velocity(), Vector3()) << "still in flight (19 x 0.012 s)";
  w.Seconds(0.2);
  EXPECT_GT(hit.velocity().z, 0.1f) << "pushed along the helicopter's forward";

  Rigidbody& other = near.GetComponent<Rigidbody>().Checked();
  EXPECT_EQ(other.velocity(), Vector3());
  // The first target is already moving from the gun hit, so the blast is measured as a change in
  // its speed. The two targets start about 7.2 apart, inside the blast's reach of 10.
  const Vector3 before = hit.velocity();
  Input::SimulateKey(KeyCode::LeftAlt, true);  // the left launcher fires first
  w.Seconds(0.6);
  EXPECT_EQ(w.weapons->Rockets, 0);
  EXPECT_GT(other.velocity().z, 0.1f) << "the rocket's own target";
  EXPECT_GT((hit.velocity() - before).magnitude(), 0.1f) << "a body within 10 is thrown by the blast";
}

TEST(HeliWeaponsTest, OnScreenFireButtonHoldsTheEngineButton) {
  HeliWorld w;
  w.body->isKinematic = true;
  w.weapons->Bullets = 3;
  // With a ten-second reload no second shot can fall within this test, so the bullet count shows
  // one press as one shot.
  w.weapons->BulletReloadTime = 10;
  GameObject& button = w.engine.CreateObject("GunBtn");
  TouchButton& gun = button.AddComponent<TouchButton>();
  gun.engineButton = "Fire1";
  w.engine.Step(kFrame);
  EXPECT_EQ(Input::GetAxis("Fire1"), 0);
  // A touch on another control (the stick) reads as the primary pointer
  // but fires nothing.
  Input::SimulateMouseButton(0, true);
  w.engine.Step(kFrame);
  EXPECT_EQ(Input::GetAxis("Fire1"), 0);
  EXPECT_EQ(w.weapons->Bullets, 3);
  gun.OnPointerDown({});
  w.engine.Step(kFrame);
  EXPECT_EQ(Input::GetAxis("Fire1"), 1) << "one hold, whatever holds it";
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  EXPECT_EQ(w.weapons->Bullets, 2);
  // The pointer lets go first while the screen button is still down, so the hold must not end with
  // whichever source is released first.
  Input::SimulateMouseButton(0, false);
  w.engine.Step(kFrame);
  EXPECT_TRUE(Input::GetButton("Fire1")) << "the screen button still holds it";
  gun.OnPointerUp({});
  w.engine.Step(kFrame);
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  gun.OnPointerDown({});
  // No pointer-up follows here, so the button must release its hold when it is switched off, or
  // the gun would go on firing.
  button.SetActive(false);  // hiding a held button lets go
  w.engine.Step(kFrame);
  w.engine.Step(kFrame);
  EXPECT_FALSE(Input::GetButton("Fire1"));
}

}  // namespace aircrafttest

namespace aircrafttest {
namespace {

// Attitude stabilisation and auto-level on one physics step from rest,
// airborne with the engine over its take-off share: past MaxAngle the pull
// back grows with the raw euler reading; within it only the auto-level acts,
// and forward input (pitch) or a roll key (roll) switches the auto-level off.
TEST(HeliFlight, StabilisationAndAutoLevelTable) {
  constexpr float t = kDt;
  // Blends from a to b by the fraction f. Where two pulls act in one step, the second starts from
  // the result of the first, which is why some rows nest the calls.
  auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
  struct Case {
    const char* what;
    Vector3 euler;
    float vertical;
    KeyCode key;
    bool pitch;      // read the x (pitch) or z (roll) part of the spin
    float expected;
  };
  // Each pull aims at a tenth of the angle. At 40 degrees the first gives -0.08 and the auto-level
  // takes it on to -0.158; at 20 the auto-level alone gives -0.04. At -50 the first pull uses the
  // raw 310 and aims at 31, giving 0.62, then the auto-level aims at 5 and gives 0.708.
  const Case cases[] = {
      {"nose down past the limit", {40, 0, 0}, 0, KeyCode::None, true, lerp(lerp(0, -4, t), -4, t)},
      {"nose down within it", {20, 0, 0}, 0, KeyCode::None, true, lerp(0, -2, t)},
      {"nose up within it", {-20, 0, 0}, 0, KeyCode::None, true, lerp(0, 2, t)},
      {"nose up past it (raw 310)", {-50, 0, 0}, 0, KeyCode::None, true, lerp(lerp(0, 31, t), 5, t)},
      {"past the limit, pushing forward", {40, 0, 0}, 1, KeyCode::None, true, lerp(0, -4, t)},
      {"banked past the limit", {0, 0, 40}, 0, KeyCode::None, false, lerp(lerp(0, -4, t), -4, t)},
      {"banked, rolling with L", {0, 0, 40}, 0, KeyCode::L, false, lerp(0, -4, t)},
      {"banked, rolling with keypad 4", {0, 0, 40}, 0, KeyCode::Keypad4, false, lerp(0, -4, t)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeliWorld w(false);
    w.heli->transform().SetRotation(Quaternion::Euler(c.euler));
    VirtualInput::SetAxis("Up/Down", 0.5f);
    VirtualInput::SetAxis("Vertical", c.vertical);
    if (c.key != KeyCode::None) Input::SimulateKey(c.key, true);
    w.engine.Step(kFrame);
    w.Step(0);
    // Starting from no spin, what is read after one step is what that step added.
    w.body->SetAngularVelocity({0, 0, 0});
    w.Step(1);
    const Vector3 spin = w.body->angularVelocity();
    EXPECT_NEAR(c.pitch ? spin.x : spin.z, c.expected, 2e-3f);
  }
}

// The speed cap acts only while airborne (engine force over 30 %), before
// the drift damping of a helicopter given no input.
TEST(HeliFlight, SpeedCapTable) {
  struct Case {
    const char* what;
    float speed, engineForce;
    float expected;
  };
  // A speed of 30 is cut to 20, then drift damping takes 0.4 percent and leaves 19.92; 15 just
  // fades to 14.94. At a force of 500, a quarter of the maximum and so under the airborne share,
  // neither acts and 30 stays.
  const Case cases[] = {
      {"over the cap, airborne", 30, 1300, 20 * (1 - kDt * 0.2f)},
      {"under the cap", 15, 1300, 15 * (1 - kDt * 0.2f)},
      {"over the cap, engine off", 30, 500, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeliWorld w(false);
    w.ctl->MaxSpeed = 20;
    VirtualInput::SetAxis("Up/Down", 0.5f);
    w.engine.Step(kFrame);
    w.Step(0);
    // Set by hand right before the measured step, to choose between airborne and grounded without
    // waiting for the engine.
    w.ctl->CurEngineForce = c.engineForce;
    w.body->SetVelocity({c.speed, 0, 0});
    w.Step(1);
    EXPECT_NEAR(w.body->velocity().x, c.expected, 0.02f);
  }
}

// Roll comes from the keys (L or keypad 6 right, J or keypad 4 left), read
// only while the helicopter is flown and not on the pointer.
TEST(HeliFlight, KeyRollTable) {
  struct Case {
    std::vector<KeyCode> keys;
    bool mouse, controls;
    float right, left;
    bool anyInput;
  };
  // Left and right are kept apart and do not cancel out, so L and J together give 1 and 1. With
  // pointer flight or the controls off, a held key must not count as input at all.
  const Case cases[] = {
      {{}, false, true, 0, 0, false},
      {{KeyCode::L}, false, true, 1, 0, true},
      {{KeyCode::Keypad6}, false, true, 1, 0, true},
      {{KeyCode::J}, false, true, 0, 1, true},
      {{KeyCode::Keypad4}, false, true, 0, 1, true},
      {{KeyCode::L, KeyCode::J}, false, true, 1, 1, true},
      {{KeyCode::L}, true, true, 0, 0, false},   // the pointer flies it
      {{KeyCode::L}, false, false, 0, 0, false}, // not flown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, mouse " << c.mouse << ", controls " << c.controls);
    HeliWorld w;
    w.ctl->MouseControl = c.mouse;
    w.ctl->EnableControls = c.controls;
    for (KeyCode k : c.keys) Input::SimulateKey(k, true);
    w.engine.Step(kFrame);
    w.engine.Step(kFrame);
    EXPECT_EQ(w.ctl->input()[0], c.right);
    EXPECT_EQ(w.ctl->input()[1], c.left);
    EXPECT_EQ(w.ctl->anyInput(), c.anyInput);
  }
}

}  // namespace
}  // namespace aircrafttest
