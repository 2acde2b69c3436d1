// Physics layer through the engine: bodies against hand-computed mechanics,
// constraints, explosions, contacts, queries, activation, kinematic bodies,
// wheels and determinism. Each test builds a tiny world in code and steps it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshPrimitives.h"

namespace eng {

// Counts contact calls on its object, remembering the last collision.
class ContactRecorder : public Component {
 public:
  // Shared by the recorders of a whole test, so it shows the order of calls across objects, which
  // the counters on one object cannot. Being static it outlives a test and has to be cleared
  // before the next.
  static inline std::vector<std::string> journal;  // "<object>:<call>:<other object>"
  int enters = 0, exits = 0, collisions = 0;
  Collision last;
  std::vector<ContactPoint> lastContacts;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    journal.push_back(gameObject().name() + ":enter:" + other.gameObject().name());
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    journal.push_back(gameObject().name() + ":exit:" + other.gameObject().name());
  }
  // Keeps a copy of the collision, so that tests can look at its contacts, normal and speed long
  // after the callback has returned.
  void OnCollisionEnter(const Collision& c) override {
    ++collisions;
    last = c;
    journal.push_back(gameObject().name() + ":hit:" + c.gameObject->name());
  }
  static void Reflect(ClassBuilder<ContactRecorder>&) {}
};
ENG_COMPONENT(ContactRecorder, 0);

namespace {

// Frames of 1/60 s do not line up with the 0.02 s physics step: 60 frames hold 50 fixed steps, so
// some frames run no physics at all.
constexpr double kFrame = 1.0 / 60.0;

void RunFor(Engine& e, double seconds) {
  int frames = static_cast<int>(seconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

// One fixed physics step per engine step.
void Steps(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Step(Engine::fixedDeltaTime);
}

// The size is the full extent around the position. Without a Rigidbody added afterwards the box is
// a static collider.
GameObject& Box(Engine& e, const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
  GameObject& go = e.CreateObject(name);
  go.transform().SetPosition(pos);
  go.SetLayer(layer);
  go.AddComponent<BoxCollider>().size = size;
  return go;
}

// Returns the body so that a test can set drag, constraints or the kinematic flag before the first
// step.
Rigidbody& Body(GameObject& go, float mass = 1, bool gravity = true) {
  auto& rb = go.AddComponent<Rigidbody>();
  rb.mass = mass;
  rb.useGravity = gravity;
  return rb;
}

// Centred half its thickness below zero, which puts the top face at y 0; resting heights in the
// tests are measured from there.
GameObject& Ground(Engine& e) { return Box(e, "Ground", {0, -0.5f, 0}, {200, 1, 200}); }

class PhysicsTest : public ::testing::Test {
 protected:
  // The journal is static, so without clearing it a test that compares it whole would also see the
  // calls of the tests run before it.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    ContactRecorder::journal.clear();
  }
};

// ---------------------------------------------------------------- mechanics

TEST_F(PhysicsTest, BodyFallsHalfGTSquaredInOneSecond) {
  Engine e;
  GameObject& go = e.CreateObject("Ball");
  go.transform().SetPosition({0, 100, 0});
  go.AddComponent<SphereCollider>();
  Rigidbody& rb = Body(go);
  RunFor(e, 1.0);
  float drop = 100.0f - go.transform().position().y;
  // Half of 9.81 times one second squared is 4.905 m, and 2 % of that is about 0.1 m. One physics
  // step too many or too few would shift the drop by nearly 0.2 m and fail.
  EXPECT_NEAR(drop, 4.905f, 4.905f * 0.02f);
  EXPECT_NEAR(rb.velocity().y, -9.81f, 0.2f);
  EXPECT_NEAR(go.transform().position().x, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, ForceModesAgainstMassTwo) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity along x after one 0.02 s step from a push of 4
    float steps;     // distance covered in two steps, in units of expected * dt
  } cases[] = {
      {ForceMode::Force, 4.0f / 2.0f * 0.02f, 1.5f},  // accelerating through the first step
      {ForceMode::Acceleration, 4.0f * 0.02f, 1.5f},
      {ForceMode::Impulse, 4.0f / 2.0f, 2.0f},        // at full speed from the start
      {ForceMode::VelocityChange, 4.0f, 2.0f},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& go = Box(e, "Crate", {0, 10, 0}, {1, 1, 1});
    Rigidbody& rb = Body(go, 2.0f, false);
    Steps(e, 1);
    rb.AddForce({4, 0, 0}, c.mode);
    Steps(e, 1);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
    // A force lasts one step; what it gave is kept, nothing more is added.
    Steps(e, 1);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f);
    // With Force the speed ramps from 0 to 0.04 m/s during the first step, covering half a step's
    // distance, then runs a full one: 0.04 * 0.02 * 1.5 = 0.0012 m. An impulse has its 2 m/s at
    // once and covers 2 * 0.02 * 2 = 0.08 m.
    EXPECT_NEAR(go.transform().position().x, c.expected * 0.02f * c.steps, 1e-4f);
  }
}

TEST_F(PhysicsTest, GravityOffHoversAndDragSlowsSliding) {
  Engine e;
  GameObject& hover = Box(e, "Hover", {0, 5, 0}, {1, 1, 1});
  Body(hover, 1, false);
  GameObject& heavy = Box(e, "Heavy", {0, 5, 10}, {1, 1, 1});
  Rigidbody& slow = Body(heavy, 1, false);
  slow.drag = 1.0f;
  GameObject& light = Box(e, "Light", {0, 5, 20}, {1, 1, 1});
  Rigidbody& fast = Body(light, 1, false);
  fast.drag = 0.1f;
  Steps(e, 1);
  slow.SetVelocity({10, 0, 0});
  fast.SetVelocity({10, 0, 0});
  // Drag makes speed decay exponentially. After one second a drag of 1 leaves about 10 * e^-1 =
  // 3.7 m/s and a drag of 0.1 about 9.0 m/s, which is where the bounds below come from.
  RunFor(e, 1.0);
  EXPECT_NEAR(hover.transform().position().y, 5.0f, 1e-5f);
  EXPECT_LT(slow.velocity().x, 4.0f);
  EXPECT_GT(slow.velocity().x, 3.0f);
  EXPECT_GT(fast.velocity().x, 8.8f);
  EXPECT_LT(fast.velocity().x, 9.9f);
}

TEST_F(PhysicsTest, ConstraintsFreezeAndRelease) {
  Engine e;
  // Pushed off-centre with rotations frozen: moves but stays upright.
  GameObject& upright = Box(e, "Upright", {0, 5, 0}, {1, 2, 1});
  Rigidbody& a = Body(upright, 1, false);
  a.constraints = Rigidbody::FreezeRotation;
  GameObject& free = Box(e, "Free", {10, 5, 0}, {1, 2, 1});
  Rigidbody& b = Body(free, 1, false);
  // Held still against gravity and pushes.
  GameObject& held = Box(e, "Held", {20, 5, 0}, {1, 1, 1});
  Rigidbody& c = Body(held, 1, true);
  c.constraints = Rigidbody::FreezeAll;
  Steps(e, 1);
  // The push acts at the top of the 2 m tall box, one metre above its centre, so it would also tip
  // the box over. The free twin gets the same push to show that it does.
  a.AddForceAtPosition({5, 0, 0}, upright.transform().position() + Vector3(0, 1, 0), ForceMode::Impulse);
  b.AddForceAtPosition({5, 0, 0}, free.transform().position() + Vector3(0, 1, 0), ForceMode::Impulse);
  c.AddForce({5, 5, 5}, ForceMode::Impulse);
  RunFor(e, 0.5);
  EXPECT_GT(upright.transform().position().x, 1.0f);
  EXPECT_LT(Quaternion::Angle(upright.transform().rotation(), Quaternion::identity()), 0.01f);
  EXPECT_GT(Quaternion::Angle(free.transform().rotation(), Quaternion::identity()), 10.0f);
  EXPECT_LT(Vector3::Distance(held.transform().position(), {20, 5, 0}), 1e-4f);
  EXPECT_LT(Quaternion::Angle(held.transform().rotation(), Quaternion::identity()), 0.01f);
  // Released, it falls.
  c.constraints = 0;
  // Half a second of free fall is about 1.23 m, from 5 down to 3.77. This also shows that the
  // upward push given while frozen was not stored up.
  RunFor(e, 0.5);
  EXPECT_LT(held.transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, ExplosionFallsOffWithDistanceAndLiftsWithModifier) {
  Engine e;
  GameObject& near = Box(e, "Near", {2, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject& mid = Box(e, "Mid", {0, 0, 5}, {0.5f, 0.5f, 0.5f});
  GameObject& far = Box(e, "Far", {-11, 0, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody& rn = Body(near, 1, false);
  Rigidbody& rm = Body(mid, 1, false);
  Rigidbody& rf = Body(far, 1, false);
  Steps(e, 1);
  // The velocities are read below without another step, since an impulse takes effect at once.
  // With mass 1 the impulse and the speed are the same number. Distance counts to the body's
  // centre: measured to the near box's face at 1.75 the result would be 8.25, not 8.
  for (Rigidbody* rb : {&rn, &rm, &rf}) rb->AddExplosionForce(10.0f, Vector3(), 10.0f, 0.0f, ForceMode::Impulse);
  EXPECT_NEAR(rn.velocity().x, 8.0f, 1e-3f);  // 10 * (1 - 2/10)
  EXPECT_NEAR(rm.velocity().z, 5.0f, 1e-3f);  // 10 * (1 - 5/10)
  EXPECT_NEAR(rm.velocity().x, 0.0f, 1e-4f);
  EXPECT_EQ(rf.velocity(), Vector3());         // outside the radius
  // A lowered centre throws a body level with the blast upward too.
  rn.SetVelocity({});
  // Lowering the centre by 2 puts it at (0, -2, 0), from which the body at (2, 0, 0) lies at 45
  // degrees. The push is split evenly between x and y, hence the same bound for both.
  rn.AddExplosionForce(10.0f, Vector3(), 10.0f, 2.0f, ForceMode::Impulse);
  EXPECT_GT(rn.velocity().y, 3.0f);
  EXPECT_GT(rn.velocity().x, 3.0f);
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, BodyPassingThroughTriggerEntersAndLeavesOnce) {
  Engine e;
  // The zone reaches 1 m to either side and the runner 0.25 m, so they overlap while the runner's
  // x is between -1.25 and 1.25.
  GameObject& zone = Box(e, "Zone", {0, 0, 0}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.AddComponent<ContactRecorder>();
  GameObject& runner = Box(e, "Runner", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody& rb = Body(runner, 1, false);
  auto& runnerLog = runner.AddComponent<ContactRecorder>();
  Steps(e, 1);
  rb.SetVelocity({5, 0, 0});
  RunFor(e, 2.0);  // travels 10 m, well through and out
  EXPECT_GT(runner.transform().position().x, 4.0f);
  EXPECT_EQ(zoneLog.enters, 1);
  EXPECT_EQ(zoneLog.exits, 1);
  EXPECT_EQ(runnerLog.enters, 1);
  EXPECT_EQ(runnerLog.exits, 1);
  EXPECT_EQ(zoneLog.collisions + runnerLog.collisions, 0);
  // Triggers never push.
  EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-4f);
  // The full order is fixed here: the zone hears of both events before the runner does. Code that
  // relies on who is told first depends on this.
  std::vector<std::string> expected = {"Zone:enter:Runner", "Runner:enter:Zone", "Zone:exit:Runner",
                                       "Runner:exit:Zone"};
  EXPECT_EQ(ContactRecorder::journal, expected);
}

TEST_F(PhysicsTest, KinematicBodyTriggersStaticTriggerAndChildColliderReportsToBodyObject) {
  Engine e;
  GameObject& zone = Box(e, "Zone", {0, 0, 0}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.AddComponent<ContactRecorder>();
  // The mover has no collider of its own. Its shape is on the child part, so the calls it records
  // can only have come up from there.
  GameObject& mover = e.CreateObject("Mover");
  mover.transform().SetPosition({-5, 0, 0});
  Rigidbody& rb = Body(mover);
  rb.isKinematic = true;
  auto& moverLog = mover.AddComponent<ContactRecorder>();
  GameObject& part = Box(e, "Part", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
  // Parented after being placed, with the second argument left out, so the part keeps its world
  // position on top of the mover. Elsewhere false is passed to take the local position as it
  // stands instead.
  part.transform().SetParent(&mover.transform());
  auto& partLog = part.AddComponent<ContactRecorder>();
  for (int i = 0; i < 100; ++i) {
    // The target is worked out from the transform as the last step left it, so one step has to
    // follow each move. A hundred moves of 0.1 m go from x -5 to 5.
    rb.MovePosition(mover.transform().position() + Vector3(0.1f, 0, 0));
    Steps(e, 1);
  }
  EXPECT_NEAR(mover.transform().position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(mover.transform().position().y, 0.0f, 1e-6f);  // no gravity on kinematic bodies
  EXPECT_EQ(zoneLog.enters, 1);
  EXPECT_EQ(zoneLog.exits, 1);
  EXPECT_EQ(partLog.enters, 1);
  EXPECT_EQ(moverLog.enters, 1);
  EXPECT_EQ(moverLog.exits, 1);
}

TEST_F(PhysicsTest, TriggerRidingOnBodySensesStaticSolidAndNeverItsOwnBody) {
  Engine e;
  GameObject& post = Box(e, "Post", {0, 0, 0}, {1, 4, 1});
  auto& postLog = post.AddComponent<ContactRecorder>();
  GameObject& drone = Box(e, "Drone", {-6, 0, 0}, {0.5f, 0.5f, 0.5f});
  drone.transform().SetPosition({-6, 3, 0});  // its solid box passes above the post
  Rigidbody& rb = Body(drone, 1, false);
  auto& droneLog = drone.AddComponent<ContactRecorder>();
  GameObject& sensor = e.CreateObject("Sensor", &drone.transform());
  // The sensor hangs at y 1.5, within the post's height of -2 to 2, while the drone's own box ends
  // at 2.75 and clears the top. Only the trigger can therefore meet the post.
  sensor.transform().SetLocalPosition({0, -1.5f, 0});
  auto& sphere = sensor.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = 0.6f;
  // The sensor finds its body through its parent, and this already holds before the first physics
  // step.
  EXPECT_EQ(sphere.attachedRigidbody(), &rb);
  Steps(e, 1);
  rb.SetVelocity({4, 0, 0});
  RunFor(e, 3.0);
  EXPECT_GT(drone.transform().position().x, 5.0f);
  EXPECT_NEAR(rb.velocity().x, 4.0f, 1e-4f);  // nothing solid was touched
  EXPECT_EQ(postLog.enters, 1);
  EXPECT_EQ(postLog.exits, 1);
  EXPECT_EQ(droneLog.enters, 1);  // the body's object hears its child's trigger
  EXPECT_EQ(droneLog.exits, 1);
  EXPECT_EQ(postLog.collisions + droneLog.collisions, 0);
}

TEST_F(PhysicsTest, NoTriggerLeftWhenDeactivatedOrDestroyed) {
  Engine e;
  GameObject& zone = Box(e, "Zone", {0, 0, 0}, {4, 4, 4});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.AddComponent<ContactRecorder>();
  GameObject& a = Box(e, "A", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Body(a, 1, false);
  auto& aLog = a.AddComponent<ContactRecorder>();
  GameObject& b = Box(e, "B", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  Body(b, 1, false);
  // Lets both entries be reported first. Without them the missing exits below would prove nothing.
  RunFor(e, 0.2);
  ASSERT_EQ(zoneLog.enters, 2);
  // Both leave while inside the zone, one switched off and one destroyed. The reference b must not
  // be used from here on.
  a.SetActive(false);
  Destroy(b);
  RunFor(e, 0.5);
  EXPECT_EQ(zoneLog.exits, 0);
  // Back outside: still no "left", and no "entered" either.
  a.transform().SetPosition({10, 0, 0});
  a.SetActive(true);
  RunFor(e, 0.5);
  EXPECT_EQ(zoneLog.exits, 0);
  EXPECT_EQ(zoneLog.enters, 2);
  EXPECT_EQ(aLog.exits, 0);
  // Walking back in is a fresh entry.
  a.transform().SetPosition({0, 0, 0});
  RunFor(e, 0.2);
  // Two entries from the start plus this one: being switched off made the world forget the old
  // overlap, so it does not suppress the new entry.
  EXPECT_EQ(zoneLog.enters, 3);
}

TEST_F(PhysicsTest, DroppedBoxCollidesOnceWithContactPointAndImpactSpeed) {
  Engine e;
  GameObject& ground = Ground(e);
  auto& groundLog = ground.AddComponent<ContactRecorder>();
  GameObject& crate = Box(e, "Crate", {0, 1.5f, 0}, {1, 1, 1});  // bottom 1 m above the ground
  Rigidbody& rb = Body(crate, 3);
  auto& crateLog = crate.AddComponent<ContactRecorder>();
  RunFor(e, 3.0);
  // The fall takes about 0.45 s and the crate then rests on the ground for over two seconds, yet
  // one collision is counted: the call marks the start of a contact, not each step it lasts.
  EXPECT_EQ(crateLog.collisions, 1);
  EXPECT_EQ(groundLog.collisions, 1);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_TRUE(rb.IsSleeping() || rb.velocity().magnitude() < 0.05f);
  ASSERT_FALSE(crateLog.last.contacts.empty());
  EXPECT_EQ(crateLog.last.gameObject, &ground);
  // A collision describes the other side. The static ground has no body, so the crate gets null
  // here, and code handling collisions has to allow for that.
  EXPECT_EQ(crateLog.last.rigidbody, nullptr);
  EXPECT_EQ(groundLog.last.rigidbody, &rb);
  for (const ContactPoint& p : crateLog.last.contacts) {
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    EXPECT_LT(std::fabs(p.point.x), 0.55f);
    EXPECT_GT(p.normal.y, 0.99f);  // away from the ground, toward the crate
  }
  // The same contact is mirrored for each receiver: the normal points toward whoever is told, so
  // the ground sees it pointing down.
  EXPECT_LT(groundLog.last.contacts.front().normal.y, -0.99f);
  // Falling 1 m meets the ground at about sqrt(2 g h) = 4.43 m/s.
  EXPECT_NEAR(crateLog.last.relativeVelocity.y, 4.43f, 0.3f);
  EXPECT_NEAR(groundLog.last.relativeVelocity.y, -4.43f, 0.3f);
  // Deactivated, it receives nothing; the ground hears nothing either.
  crate.SetActive(false);
  RunFor(e, 1.0);
  EXPECT_EQ(crateLog.collisions, 1);
  EXPECT_EQ(groundLog.collisions, 1);
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, QueryTableWithMasksTriggersAndOrder) {
  Engine e;
  Ground(e);
  Box(e, "WallA", {0, 1, 5}, {4, 2, 1});              // near face at z = 4.5
  Box(e, "WallB", {0, 1, 10}, {4, 2, 1}, 8);          // layer 8, near face at z = 9.5
  Box(e, "Ghost", {0, 1, 3}, {4, 2, 0.2f}, 2);        // ignore-rays layer, face at z = 2.9
  // A trigger with its face at z 1.9, nearer than anything solid. If rays did report triggers, it
  // would come first in most rows below.
  GameObject& zone = Box(e, "Zone", {0, 1, 2}, {4, 2, 0.2f});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  GameObject& big = Box(e, "Scaled", {0, 1, 20}, {1, 1, 1}, 9);
  big.transform().SetLocalScale({1, 1, 4});           // near face at z = 18
  const int only8 = 1 << 8, only9 = 1 << 9;
  const Vector3 o{0, 1, 0}, fwd{0, 0, 1};
  Steps(e, 1);

  struct RayCase {
    const char* what;
    float maxDistance;
    int mask;
    const char* hitName;  // nullptr: no hit
    float distance;
  } rays[] = {
      {"default skips layer 2 and the trigger", INFINITY, Physics::DefaultRaycastLayers, "WallA", 4.5f},
      {"every layer finds layer 2", INFINITY, Physics::AllLayers, "Ghost", 2.9f},
      {"short ray stops before the wall", 4.0f, Physics::DefaultRaycastLayers, nullptr, 0},
      {"mask selects one layer", INFINITY, only8, "WallB", 9.5f},
      {"scale applies", 100.0f, only9, "Scaled", 18.0f},
      {"empty mask hits nothing", INFINITY, 0, nullptr, 0},
  };
  for (const RayCase& c : rays) {
    RaycastHit hit;
    bool got = Physics::Raycast(o, fwd, hit, c.maxDistance, c.mask);
    // Stops the test on a mismatch, because the lines below read the collider out of a hit that is
    // filled in only when something was struck.
    ASSERT_EQ(got, c.hitName != nullptr) << c.what;
    // The overload that returns just yes or no must agree with the one that fills in a hit.
    EXPECT_EQ(Physics::Raycast(o, fwd, c.maxDistance, c.mask), got) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->name(), c.hitName) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << c.what;
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
  }
  // Straight down meets the ground top.
  RaycastHit down;
  // At x 7 the ray passes clear of the walls, which end at x 2.
  ASSERT_TRUE(Physics::Raycast(Ray({7, 5, 0}, {0, -1, 0}), down));
  EXPECT_NEAR(down.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(down.normal.y, 1.0f, 1e-4f);

  // All hits along the ray, nearest first, triggers still left out.
  std::vector<std::string> names;
  for (const RaycastHit& h : Physics::RaycastAll(o, fwd, 100.0f, Physics::AllLayers))
    names.push_back(h.gameObject()->name());
  // Sorted by distance and not by creation, as Ghost was made after both walls. The zone is
  // missing although the mask takes in its layer.
  EXPECT_EQ(names, (std::vector<std::string>{"Ghost", "WallA", "WallB", "Scaled"}));

  struct LineCase {
    Vector3 to;
    int mask;
    const char* hitName;
  } lines[] = {
      {{0, 1, 4}, Physics::DefaultRaycastLayers, nullptr},
      {{0, 1, 6}, Physics::DefaultRaycastLayers, "WallA"},
      {{0, 1, 6}, Physics::AllLayers, "Ghost"},
      {{0, 1, 12}, only8, "WallB"},
  };
  for (const LineCase& c : lines) {
    RaycastHit hit;
    bool got = Physics::Linecast(o, c.to, hit, c.mask);
    ASSERT_EQ(got, c.hitName != nullptr) << c.to.ToString();
    if (got) {
      EXPECT_EQ(hit.gameObject()->name(), c.hitName);
    }
  }

  // Results are ordered by distance from the sphere's centre to the nearest surface. At z 3.6
  // Ghost is 0.5 away and WallA 0.9; at z 3.9 it is 0.8 against 0.6, so the order flips, though
  // Ghost's own centre is still the nearer one.
  struct SphereCase {
    Vector3 center;
    float radius;
    int mask;
    std::vector<std::string> names;
  } spheres[] = {
      {{0, 1, 2}, 0.5f, Physics::AllLayers, {}},  // only the trigger is there
      {{0, 1.5f, 4}, 1.0f, Physics::DefaultRaycastLayers, {"WallA"}},
      {{0, 1.5f, 3.6f}, 1.0f, Physics::AllLayers, {"Ghost", "WallA"}},
      {{0, 1.5f, 3.9f}, 1.0f, Physics::AllLayers, {"WallA", "Ghost"}},
      {{0, 0.4f, 4}, 1.0f, Physics::DefaultRaycastLayers, {"Ground", "WallA"}},
      {{0, 1, 9}, 0.6f, Physics::DefaultRaycastLayers, {"WallB"}},
      {{0, 1, 9}, 0.6f, only9, {}},
  };
  for (const SphereCase& c : spheres) {
    std::vector<std::string> got;
    for (Collider* col : Physics::OverlapSphere(c.center, c.radius, c.mask)) got.push_back(col->gameObject().name());
    EXPECT_EQ(got, c.names) << c.center.ToString();
  }
}

TEST_F(PhysicsTest, NoQueryHitsWithoutAWorld) {
  // Nothing here has a collider and no step has run, so there is no physics world to ask. Queries
  // must answer with no hit instead of failing.
  Engine e;
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 10).empty());
}

TEST_F(PhysicsTest, MeshAndTerrainCollidersCarryBodies) {
  Engine e;
  GameObject& ramp = e.CreateObject("Floor");
  ramp.transform().SetPosition({0, 2, 0});
  // The plane lies at y 2, so the ball of radius 0.5 dropped on it has to come to rest at 2.5.
  ramp.AddComponent<MeshCollider>().sharedMesh = MeshPrimitives::Plane(10, 10, 2);
  GameObject& land = e.CreateObject("Land");
  land.transform().SetPosition({50, 0, 0});
  auto& terrain = land.AddComponent<TerrainCollider>();
  terrain.width = 20;
  terrain.depth = 20;
  terrain.columns = 3;
  terrain.rows = 3;
  // Three samples over 20 m are 10 m apart, which puts the peak at local (10, 10), or world (60,
  // 10). Halfway up the slope, at world x 55, the height is 2.
  terrain.heights = {0, 0, 0, 0, 4, 0, 0, 0, 0};  // a peak in the middle
  GameObject& ball = e.CreateObject("Ball");
  ball.transform().SetPosition({1, 5, 1});
  ball.AddComponent<SphereCollider>().radius = 0.5f;
  Body(ball);
  RunFor(e, 2.0);
  EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.05f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({60, 10, 10}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &land);
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({55, 10, 10}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  EXPECT_NEAR(terrain.SampleHeight({55, 0, 10}), 2.0f, 1e-4f);
}

// A twisted cell (one corner raised) is where two triangulations differ most:
// the walked surface, the placement look-up and the drawn mesh must agree.
TEST_F(PhysicsTest, TerrainIsWalkedWhereItIsDrawn) {
  Engine e;
  GameObject& land = e.CreateObject("Land");
  land.transform().SetPosition({-5, 1, -5});
  auto& terrain = land.AddComponent<TerrainCollider>();
  terrain.width = terrain.depth = 10;
  terrain.columns = terrain.rows = 2;
  // Rows run along z with x fastest, so index 3 is the corner at the largest x and z. At the
  // cell's centre a split through this corner gives height 2, while a split along the other
  // diagonal gives 0, so a disagreement is impossible to miss.
  terrain.heights = {0, 0, 0, 4};  // the far right corner raised
  MeshPtr drawn = MeshPrimitives::Terrain(10, 10, 2, 2, terrain.heights);
  // Finds the mesh triangle under a point by barycentric weights in the x/z plane and blends its
  // corner heights. The sums x + 5 and z + 5 turn world into mesh coordinates, and the 1 added on
  // return is the land's own height.
  auto drawnHeight = [&](float x, float z) {  // world x/z inside the land
    const Vector3 p(x + 5, 0, z + 5);
    const auto& v = drawn->positions;
    const auto& idx = drawn->submeshes[0];
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
      // Twice the signed area of the triangle. The weights are divided by it, so the sign cancels
      // and the winding of the triangles does not matter.
      const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      const float wa = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / d;
      const float wb = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / d;
      const float wc = 1 - wa - wb;
      // The small negative margin keeps a point on a shared edge, such as the cell's centre, from
      // slipping between two triangles through rounding.
      if (wa >= -1e-5f && wb >= -1e-5f && wc >= -1e-5f) return 1 + wa * a.y + wb * b.y + wc * c.y;
    }
    // Reached when no triangle covers the point; the value is far from any height of this land, so
    // the comparison fails visibly.
    return -100.0f;
  };
  for (const auto& [x, z] : {std::pair{-2.5f, 2.5f}, {2.5f, -2.5f}, {0.0f, 0.0f}, {-3.0f, -1.0f}, {3.5f, 3.0f}}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({x, 20, z}, {0, -1, 0}, hit)) << x << "," << z;
    EXPECT_NEAR(hit.point.y, drawnHeight(x, z), 1e-3f) << x << "," << z;
    // SampleHeight takes a world position, ignores its y and returns a world height, with the
    // land's own height of 1 included.
    EXPECT_NEAR(terrain.SampleHeight({x, 0, z}), hit.point.y, 1e-3f) << x << "," << z;
  }
}

// ---------------------------------------------------------------- transforms and activity

TEST_F(PhysicsTest, MovingTransformsMovesBodiesAndColliders) {
  Engine e;
  GameObject& wall = Box(e, "Wall", {0, 0, 5}, {4, 4, 1});
  GameObject& ball = e.CreateObject("Ball");
  ball.AddComponent<SphereCollider>();
  Rigidbody& rb = Body(ball, 1, false);
  Steps(e, 1);
  wall.transform().SetPosition({0, 0, 8});
  RaycastHit hit;
  // No step has run since the wall was moved, so the query has to take up the new place itself: 8
  // - 0.5 = 7.5. The ray also starts inside the ball at the origin, which does not count as a hit.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

  ball.transform().SetPosition({3, 3, 3});
  ball.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  rb.SetVelocity({1, 0, 0});
  // The step must take up the new position before it moves the body: 3 + 1 m/s * 0.02 s = 3.02. A
  // body still simulated from its old place would overwrite the transform near the origin.
  Steps(e, 1);
  EXPECT_NEAR(ball.transform().position().x, 3.02f, 1e-4f);
  EXPECT_NEAR(ball.transform().position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(rb.position().x, 3.02f, 1e-4f);
  EXPECT_LT(Quaternion::Angle(rb.rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
  // The body rides on its own collider: a ray finds the ball where it now is.
  ASSERT_TRUE(Physics::Raycast({3.02f, 10, 3}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, ResizedColliderIsSeenByQueriesAfterTheNextStep) {
  Engine e;
  GameObject& wall = Box(e, "Wall", {0, 0, 5}, {4, 4, 1});
  Steps(e, 1);
  wall.GetComponent<BoxCollider>()->size = {4, 4, 3};
  Steps(e, 1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Depth 3 reaches 1.5 m to either side of z 5, so the face is at 3.5 instead of 4.5.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  wall.transform().SetPosition({0, 0, 9});  // a move is seen at once
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The new place and the new size together: 9 - 1.5 = 7.5. Rebuilding with the old depth would
  // give 8.5.
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

// Each kind of static collider edited in place by code: the next step takes
// the new size up (the per-step look compares each kind's own fields).
TEST_F(PhysicsTest, EditedStaticShapesOfEveryKindAreSeenAfterTheNextStep) {
  // An add and its edit belong together: the edit casts the collider to the type its own row
  // created, so mixing rows would be undefined behaviour.
  struct Case {
    const char* name;
    std::function<Collider&(GameObject&)> add;
    std::function<void(Collider&)> edit;
    float before, after;  // ray distance from the origin along +z
  };
  auto capsule = [](float height, int direction) {
    // Captures by copy, since height and direction are parameters that are gone by the time the
    // returned function is called.
    return [=](GameObject& g) -> Collider& {
      auto& cap = g.AddComponent<CapsuleCollider>();
      cap.height = height;
      cap.direction = direction;
      return cap;
    };
  };
  // The shape sits at z 5. Moving the box centre by -2 brings its face from 4.5 to 2.5. Turning
  // the capsule of height 4 from y to z makes it reach 2 m along the ray instead of its 0.5
  // radius, so 4.5 becomes 3.
  const std::vector<Case> cases = {
      {"box centre", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(); },
       [](Collider& c) { c.center = {0, 0, -2}; }, 4.5f, 2.5f},
      {"sphere radius", [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, 4.5f, 3.0f},
      {"capsule direction", capsule(4, 1), [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 2; }, 4.5f,
       3.0f},
      {"capsule height", capsule(2, 2), [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, 4.0f, 2.0f},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& go = e.CreateObject("Shape");
    go.transform().SetPosition({0, 0, 5});
    Collider& col = c.add(go);
    Steps(e, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.name;
    EXPECT_NEAR(hit.distance, c.before, 1e-3f) << c.name;
    c.edit(col);
    Steps(e, 1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.name;
    EXPECT_NEAR(hit.distance, c.after, 1e-3f) << c.name;
  }
}

// Queries go to the current engine's world, also when an engine before it
// (possibly at the same address) had one of its own that is gone now.
TEST_F(PhysicsTest, QueriesFollowTheCurrentEngineAcrossEngines) {
  for (float z : {5.0f, 8.0f}) {
    Engine e;
    Box(e, "Wall", {0, 0, z}, {4, 4, 1});
    Steps(e, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << z;
    EXPECT_NEAR(hit.distance, z - 0.5f, 1e-3f) << z;
  }
  // Has no colliders, so a hit here could only come from a world left over from the engines of the
  // loop.
  Engine bare;
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

// A body written back by every step, then scaled by code: the next step
// rebuilds its shape, whether the collider is on the body's own object or on
// a child of it.
TEST_F(PhysicsTest, ScaledBodyIsSeenByQueriesAfterTheNextStep) {
  for (const bool onChild : {false, true}) {
    SCOPED_TRACE(onChild ? "collider on a child" : "collider on the body");
    Engine e;
    GameObject& body = e.CreateObject("Body");
    body.transform().SetPosition({0, 0, 5});
    GameObject* holder = &body;
    if (onChild) {
      holder = &e.CreateObject("Part");
      // With false the part keeps its local position of zero and so lands on the body at z 5,
      // though it was created at the origin.
      holder->transform().SetParent(&body.transform(), false);
    }
    holder->AddComponent<BoxCollider>().size = {4, 4, 1};
    auto& rb = Body(body, 1, false);
    rb.SetVelocity({0, 0.5f, 0});  // drifts, so every step writes it back
    Steps(e, 3);
    RaycastHit hit;
    // The ray follows the body's height, because the body drifts upward by 0.01 m per step.
    ASSERT_TRUE(Physics::Raycast({0, body.transform().position().y, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    holder->transform().SetLocalScale({1, 1, 3});
    Steps(e, 1);
    ASSERT_TRUE(Physics::Raycast({0, body.transform().position().y, 0}, {0, 0, 1}, hit));
    // Scaling z by 3 makes the box 3 m deep, so its face comes forward from 4.5 to 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  }
}

TEST_F(PhysicsTest, FallingBodyKeepsTransformAndCentreOfMassTogether) {
  for (Vector3 com : {Vector3(), Vector3(0, -0.3f, 0.2f)}) {
    Engine e;
    GameObject& go = e.CreateObject("Block");
    go.transform().SetPosition({0, 100, 0});
    go.AddComponent<BoxCollider>();
    Rigidbody& rb = Body(go);
    rb.centerOfMass = com;
    rb.constraints = 112;  // no tumbling: the drop is the same whatever the centre
    RunFor(e, 1.0);
    const Vector3 p = go.transform().position();
    EXPECT_NEAR(100.0f - p.y, 4.905f, 4.905f * 0.02f) << com.z;
    EXPECT_NEAR(p.x, 0, 1e-4f) << com.z;
    EXPECT_NEAR(p.z, 0, 1e-4f) << com.z;
    // The body's position is the object's origin, not its centre of mass, so moving the centre
    // must not shift the transform.
    EXPECT_LT(Vector3::Distance(rb.position(), p), 1e-4f) << com.z;
    // Adding the local offset without rotating it is correct only because the block does not turn
    // during the fall.
    EXPECT_LT(Vector3::Distance(rb.worldCenterOfMass(), p + com), 1e-4f) << com.z;
    EXPECT_NEAR(rb.GetPointVelocity(p).y, -9.81f, 0.2f) << com.z;
  }
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesWorldAndReturnsWhereTransformIs) {
  Engine e;
  Ground(e);
  GameObject& crate = Box(e, "Crate", {0, 0.5f, 0}, {1, 1, 1});
  Rigidbody& rb = Body(crate);
  RunFor(e, 0.5);
  crate.SetActive(false);
  // The ray ends at y 0.8. It would meet the crate's top at 1 but cannot reach the ground at 0, so
  // a miss means the crate is out of the world.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 4.2f));
  crate.transform().SetPosition({10, 5, 0});
  RunFor(e, 0.5);
  EXPECT_EQ(crate.transform().position(), Vector3(10, 5, 0));  // nothing moved it meanwhile
  crate.SetActive(true);
  // Asked before any step: the reactivated crate must already be found at its new place. Its top
  // is at 5.5 and the ray goes down to 5.4.
  EXPECT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, 4.6f));
  Steps(e, 1);
  EXPECT_NEAR(crate.transform().position().x, 10.0f, 1e-4f);
  EXPECT_LT(crate.transform().position().y, 5.0f);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);  // starts again from rest
  // The remaining fall of about 4.5 m takes just under a second, which leaves the rest for
  // settling on the ground.
  RunFor(e, 2.0);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  // A disabled collider is out too; enabling brings it back.
  crate.GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 4.2f));
  crate.GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 4.2f));
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndPushesDynamicOnes) {
  Engine e;
  GameObject& paddle = Box(e, "Paddle", {0, 1, 0}, {1, 2, 2});
  Rigidbody& kin = Body(paddle);
  kin.isKinematic = true;
  GameObject& ball = e.CreateObject("Ball");
  ball.transform().SetPosition({2, 1, 0});
  ball.AddComponent<SphereCollider>();
  Rigidbody& rb = Body(ball, 1, false);
  Steps(e, 1);
  kin.AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Steps(e, 5);
  EXPECT_EQ(paddle.transform().position(), Vector3(0, 1, 0));
  // Thirty moves of 0.1 m per 0.02 s are a speed of 5 m/s. The gap between paddle and ball is 1 m,
  // so contact comes after about ten steps and the ball is driven ahead from then on.
  for (int i = 0; i < 30; ++i) {
    kin.MovePosition(paddle.transform().position() + Vector3(0.1f, 0, 0));
    Steps(e, 1);
  }
  EXPECT_NEAR(paddle.transform().position().x, 3.0f, 1e-3f);
  EXPECT_GT(rb.velocity().x, 2.0f);
  EXPECT_GT(ball.transform().position().x, 3.5f);
  // Switching to dynamic hands it to gravity.
  kin.isKinematic = false;
  // There is no ground in this world, so half a second of gravity takes the paddle from y 1 down
  // by about 1.23 m, below zero.
  RunFor(e, 0.5);
  EXPECT_LT(paddle.transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, SameSceneGivesSamePositionsRunAfterRun) {
  auto run = [] {
    Engine e;
    Ground(e);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i) {
      // The boxes are shifted sideways and turned differently, so the stack collapses into many
      // contacts, where any difference in the order of solving would soon change the outcome.
      GameObject& b = Box(e, "B" + std::to_string(i), {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)},
                          {1, 1, 1});
      b.transform().SetRotation(Quaternion::Euler(0, 17.0f * i, 5.0f));
      Body(b);
      boxes.push_back(&b);
    }
    Steps(e, 1000);
    // Positions are copied out as plain numbers, because the engine and its boxes are gone when
    // the lambda returns.
    std::vector<float> out;
    for (GameObject* b : boxes) {
      Vector3 p = b->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  std::vector<float> first = run();
  // Compared exactly, without tolerance: a second engine in the same process must repeat 20 s of
  // simulation to the last digit.
  EXPECT_EQ(first, run());
}

// ---------------------------------------------------------------- wheels

struct Car {
  // These are borrowed pointers into the engine's objects, so a Car must not be used after the
  // engine it was made in.
  GameObject* body;
  Rigidbody* rb;
  std::vector<WheelCollider*> wheels;
};

Car MakeCar(Engine& e) {
  Car car;
  GameObject& go = Box(e, "Car", {0, 1.0f, 0}, {1.8f, 0.6f, 4});
  car.body = &go;
  car.rb = &Body(go, 1200);
  car.rb->centerOfMass = {0, -0.3f, 0};
  // The order matters to the test: the first two corners, at z +1.4, are the front wheels, and the
  // steering is applied to indices 0 and 1.
  const Vector3 corners[] = {{-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
  for (const Vector3& c : corners) {
    GameObject& w = e.CreateObject("Wheel", &go.transform());
    w.transform().SetLocalPosition(c);
    auto& wc = w.AddComponent<WheelCollider>();
    wc.radius = 0.4f;
    car.wheels.push_back(&wc);
  }
  return car;
}

TEST_F(PhysicsTest, WheeledCarDrivesTurnsRightBrakesAndRollsToRest) {
  Engine e;
  Ground(e);
  Car car = MakeCar(e);
  RunFor(e, 1.5);  // settle on the springs
  for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded());
  float rest = car.body->transform().position().y;
  EXPECT_GT(rest, 0.5f);  // held up by the suspension, not lying on its box
  Vector3 pose;
  Quaternion poseRot;
  car.wheels[0]->GetWorldPose(pose, poseRot);
  EXPECT_NEAR(pose.y, 0.4f, 0.03f);  // the wheel sits on the ground

  for (WheelCollider* w : car.wheels) w->motorTorque = 600;
  RunFor(e, 3.0);
  // Kept as the reference for the turn below, which is measured from where the straight run ended.
  Vector3 p = car.body->transform().position();
  EXPECT_GT(p.z, 5.0f);
  EXPECT_LT(std::fabs(p.x), 0.2f);
  EXPECT_GT(car.rb->velocity().z, 3.0f);
  EXPECT_GT(car.wheels[0]->rpm(), 30.0f);

  // A positive angle steers toward +x. Only the front pair turns, while all four wheels keep
  // driving.
  car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = 20;
  RunFor(e, 2.0);
  EXPECT_GT(car.body->transform().position().x, p.x + 1.0f);
  EXPECT_GT(car.body->transform().eulerAngles().y, 10.0f);
  // Euler angles are read as 0 to 360, so a slight left turn would show up as something like 350.
  // The upper bound rules that out.
  EXPECT_LT(car.body->transform().eulerAngles().y, 180.0f);

  for (WheelCollider* w : car.wheels) {
    w->steerAngle = 0;
    w->motorTorque = 0;
    w->brakeTorque = 3000;
  }
  RunFor(e, 3.0);
  EXPECT_LT(car.rb->velocity().magnitude(), 0.1f);

  // Without torque, drag alone brings a rolling car to rest.
  for (WheelCollider* w : car.wheels) {
    w->brakeTorque = 0;
    w->motorTorque = 600;
  }
  RunFor(e, 2.0);
  // Makes sure that the car is really rolling again, otherwise coming to rest below would prove
  // nothing.
  ASSERT_GT(car.rb->velocity().magnitude(), 2.0f);
  for (WheelCollider* w : car.wheels) w->motorTorque = 0;
  // Drag acts on the body itself, with no brake involved. A drag of 1 over 8 s shrinks the speed
  // by about e^-8, or some 3000 times, far below the 0.1 m/s allowed.
  car.rb->drag = 1;
  RunFor(e, 8.0);
  EXPECT_LT(car.rb->velocity().magnitude(), 0.1f);
  EXPECT_GT(car.body->transform().position().y, 0.5f);
}

}  // namespace
}  // namespace eng
