// The aircraft content as levels place it: the helicopter template climbs off
// the ground and comes back on its own controls, the plane template carries
// its banking body and wheels, and the on-screen control files feed the names
// the flight code reads.
#include <gtest/gtest.h>

#include <cmath>

#include "AircraftFixtures.h"
#include "combat/CarDamage.h"
#include "mission/RingsCollect.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchStick.h"
#include "platform/ui/TouchThrottle.h"
#include "vehicles/HeliController.h"
#include "vehicles/HeliPropeller.h"
#include "vehicles/HeliWeapons.h"
#include "vehicles/PlaneLandingSpot.h"

namespace aircrafttest {

// Flies the loaded level with nothing but the "Up/Down" axis, the same name the on-screen lift
// lever writes. Heights are compared with the settled ground height, so the test does not depend
// on where the scene puts the helicopter.
TEST(AircraftTemplates, HelicopterClimbsAndComesBack) {
  VirtualInput::ResetAll();
  Log::SetEcho(false);
  Engine engine;
  SceneLoadResult r = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/aircraft/flight.json");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* heli = engine.FindByPath("Helicopter");
  ASSERT_NE(heli, nullptr);
  HeliController& ctl = heli->GetComponent<HeliController>().Checked();
  EXPECT_TRUE(ctl.copterBody);
  EXPECT_EQ(heli->transform().Find("Weapons")->gameObject().GetComponent<HeliWeapons>()->WeaponsPivot.size(), 3u);
  // Runs whole frames until the engine clock has moved on by s. The 1e-9 slack stops a rounding
  // error in the summed frame times from costing one frame too many.
  auto seconds = [&](double s) {
    const double end = engine.time() + s - 1e-9;
    while (engine.time() < end) engine.Step(kFrame);
  };
  // The helicopter must settle before its ground height is read, or the climb and landing checks
  // would compare with a point in mid-air.
  seconds(0.5);
  EXPECT_TRUE(ctl.touchingDown());
  const float ground = heli->transform().position().y;
  // An axis keeps its value until it is set again, so one call holds the lever up through all four
  // seconds.
  VirtualInput::SetAxis("Up/Down", 1);
  seconds(4);
  const float top = heli->transform().position().y;
  EXPECT_GT(top, ground + 5) << "climbs";
  // Volume follows the engine force as a share of its maximum, so above 0.5 means the engine runs
  // at more than half power in the climb.
  EXPECT_GT(heli->transform().Find("EngineSound")->gameObject().GetComponent<AudioSource>()->volume, 0.5f);
  VirtualInput::SetAxis("Up/Down", -1);
  seconds(15);
  EXPECT_LT(heli->transform().position().y, ground + 1) << "back on the ground";
  EXPECT_TRUE(heli->transform().position().isFinite());
  // Virtual axes are shared by the whole test program; a leftover -1 would push down the next
  // helicopter.
  VirtualInput::ResetAll();
}

// The helicopter's gun and rockets dip below its nose, and their particles
// deal damage by tag where they land: hovering 10 m up, both reach a car on
// the ground about 45 m ahead.
TEST(AircraftTemplates, HelicopterGunAndRocketsDamageACarAhead) {
  struct Case {
    const char* weapon;
    KeyCode key;
    float perHit;
  };
  const Case cases[] = {{"gun", KeyCode::LeftControl, 6}, {"rockets", KeyCode::LeftAlt, 40}};
  // Each weapon gets a new engine and cleared input, so the rocket round cannot count gun hits as
  // its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    VirtualInput::ResetAll();
    Input::ResetAll();
    Log::SetEcho(false);
    Engine engine;
    SceneLoadResult r = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/aircraft/flight.json");
    ASSERT_TRUE(r.ok) << r.error;
    GameObject* heli = engine.FindByPath("Helicopter");
    // A kinematic body stays where it is put, so the aim does not drift while the weapon fires.
    heli->GetComponent<Rigidbody>()->isKinematic = true;
    heli->transform().SetPosition({0, 10, 0});
    GameObject& car = engine.CreateObject("Car");
    car.SetTag("car");
    car.transform().SetPosition({0, 0, 48});
    BoxCollider& box = car.AddComponent<BoxCollider>();
    // With the centre 1.5 up and a height of 3 the box spans y 0 to 3, standing on the ground. Its
    // 4 of length puts the near face at z 46.
    box.size = {3, 3, 4};
    box.center = {0, 1.5f, 0};
    CarDamage& damage = car.AddComponent<CarDamage>();
    // Enough health that hits can be counted from what is left: it would take 25 rockets at 40
    // each to use it up.
    damage.health = 1000;
    engine.Step(kFrame);
    Input::SimulateKey(c.key, true);
    // The key stays down for 2.5 seconds, which has to cover the reloads between shots as well as
    // the flight time of the particles.
    const double end = engine.time() + 2.5;
    while (engine.time() < end) engine.Step(kFrame);
    Input::SimulateKey(c.key, false);
    // At least two hits are asked for: health of 988 or less for the gun, 920 or less for the
    // rockets.
    EXPECT_LE(damage.health, 1000 - 2 * c.perHit) << "several hits land";
    // The loss must be a whole number of hits. Four gun hits cost 24 and leave remainder 0, while
    // a loss of 25 would leave 1. Whole numbers this small are exact in a float, so the equality
    // check holds.
    EXPECT_EQ(std::fmod(1000 - damage.health, c.perHit), 0.0f) << "each hit costs the weapon's damage";
  }
  Input::ResetAll();
}

// Key 9 repaints the plane: its fuselage cycles through three schemes, the
// first press moving on from the one it starts in.
TEST(AircraftTemplates, PlanePaintCyclesOnKeyNine) {
  Log::SetEcho(false);
  Input::ResetAll();
  Engine engine;
  SceneLoadResult r = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/aircraft/flight.json");
  ASSERT_TRUE(r.ok) << r.error;
  // The paint is changed on a live copy, since a template is only the pattern that copies are made
  // from.
  Ref<GameObject> plane = engine.Instantiate(*engine.FindTemplate("Plane"));
  MeshRenderer& paint = plane->transform().Find("Body/Fuselage")->gameObject().GetComponent<MeshRenderer>().Checked();
  // Schemes are told apart by which material object is in use, not by colour. Entry 0 is the paint
  // before any press.
  std::vector<MaterialPtr> seen{paint.sharedMaterial()};
  for (int press = 0; press < 3; ++press) {
    // Press and release each get a frame of their own, so every round of the loop is a separate
    // key press.
    Input::SimulateKey(KeyCode::Alpha9, true);
    engine.Step(kFrame);
    Input::SimulateKey(KeyCode::Alpha9, false);
    engine.Step(kFrame);
    seen.push_back(paint.sharedMaterial());
  }
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_NE(seen[2], seen[1]);
  EXPECT_EQ(seen[3], seen[0]) << "three schemes, then round again";
}

// Looks only at how the loaded objects are put together; no frame is run, so nothing here depends
// on flight.
TEST(AircraftTemplates, PlaneSpotAndRingAreWired) {
  Log::SetEcho(false);
  Engine engine;
  SceneLoadResult r = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/aircraft/flight.json");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* plane = engine.FindTemplate("Plane");
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->tag(), "Player");
  EXPECT_NE(plane->layer(), 0) << "the ground ray (layer 1 only) must not see the plane itself";
  PlaneController& pc = plane->GetComponent<PlaneController>().Checked();
  ASSERT_TRUE(pc.planeBody);
  EXPECT_EQ(pc.planeBody->gameObject().name(), "Body");
  EXPECT_EQ(plane->transform().Find("Wheels")->childCount(), 3);
  // The follow cameras can take their distance, height and damping from this component on their
  // target.
  EXPECT_TRUE(plane->GetComponent<CamStats>());
  EXPECT_TRUE(engine.FindByPath("LandingSpot")->GetComponent<PlaneLandingSpot>());
  EXPECT_TRUE(engine.FindByPath("Ring")->GetComponent<RingsCollect>());
}

TEST(AircraftControls, ThrottleFeedsPlaneForward) {
  PlaneWorld w;
  // The controls go into the same engine as the plane world, so the throttle and the flight
  // manager it feeds share one scene.
  SceneLoadResult r = LoadSceneFile(w.engine, "ui/PlaneControls.json");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* root = w.engine.FindByPath("PlaneControls");
  ASSERT_NE(root, nullptr);
  TouchThrottle& throttle = root->GetComponentInChildren<TouchThrottle>().Checked();
  w.Begin();
  // No frame runs between this call and the check, so the throttle has to pass its value on within
  // SetValue itself.
  throttle.SetValue(0.7f);
  EXPECT_FLOAT_EQ(w.gm->forwardInput, 0.7f);
}

TEST(AircraftControls, HeliControlsFeedTheFlightNames) {
  Engine engine;
  SceneLoadResult r = LoadSceneFile(engine, "ui/HeliControls.json");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* root = engine.FindByPath("HeliControls");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> engineButtons;
  // The names are gathered in child order, so the check below also fixes the order of the buttons:
  // gun first, then rockets.
  for (Transform* c : root->transform().children())
    if (auto b = c->GetComponent<TouchButton>()) engineButtons.push_back(b->engineButton);
  EXPECT_EQ(engineButtons, (std::vector<std::string>{"Fire1", "Fire2"}));
  TouchStick& lever = root->transform().Find("LiftLever")->GetComponent<TouchStick>().Checked();
  EXPECT_EQ(lever.verticalAxisName, "Up/Down");
  // The lever ignores sideways movement, so a thumb that slips to the side cannot steer through
  // it.
  EXPECT_FALSE(lever.useX);
  TouchStick& stick = root->transform().Find("FlyStick")->GetComponent<TouchStick>().Checked();
  EXPECT_EQ(stick.horizontalAxisName, "Horizontal");
  EXPECT_EQ(stick.verticalAxisName, "Vertical");
}

// The flight model climbs only at "Up/Down" exactly 1 and descends only at
// exactly -1: the lever pushed to its stop must give those, and anything
// short of the stop holds.
TEST(AircraftControls, LiftLeverAtItsStopsGivesExactlyOneAndMinusOne) {
  VirtualInput::ResetAll();
  Engine engine;
  SceneLoadResult r = LoadSceneFile(engine, "ui/HeliControls.json");
  ASSERT_TRUE(r.ok) << r.error;
  TouchStick& lever = engine.FindByPath("HeliControls/LiftLever")->GetComponent<TouchStick>().Checked();
  engine.Step(kFrame);
  PointerEventData e;
  // The one event object serves for press, drag and release, so the lever sees the same finger
  // throughout.
  e.pointerId = 3;
  e.canvasPosition = {0, -10000};  // far above: canvas y grows downward
  lever.OnPointerDown(e);
  engine.Step(kFrame);
  EXPECT_EQ(VirtualInput::GetAxis("Up/Down"), 1.0f);
  e.canvasPosition = {37, 10000};  // far below, a little to the side
  lever.OnDrag(e);
  engine.Step(kFrame);
  EXPECT_EQ(VirtualInput::GetAxis("Up/Down"), -1.0f);
  lever.OnPointerUp(e);
  engine.Step(kFrame);
  // Letting go returns the lever to 0, where the flight model hovers and steers the engine toward
  // 0.9 of its maximum.
  EXPECT_EQ(VirtualInput::GetAxis("Up/Down"), 0.0f);
  VirtualInput::ResetAll();
}

}  // namespace aircrafttest
