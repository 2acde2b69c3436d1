// What the physics module keeps between steps so that a step costs what
// moves: sleeping bodies left out of the per-step passes (settings written on
// a sleeper still count at the next step; a sleeper woken by something else
// is simulated and written back), and touching pairs whose parting leaves
// gaps swept out later (every pair still enters and leaves once).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace eng {

// Logs the trigger calls on its object as "enter:<other>" / "exit:<other>".
class TriggerLog : public Component {
 public:
  std::vector<std::string> calls;
  void OnTriggerEnter(Collider& other) override { calls.push_back("enter:" + other.gameObject().name()); }
  void OnTriggerExit(Collider& other) override { calls.push_back("exit:" + other.gameObject().name()); }
  static void Reflect(ClassBuilder<TriggerLog>&) {}
};
ENG_COMPONENT(TriggerLog, 0);

namespace {

void Steps(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Step(Engine::fixedDeltaTime);
}

// A 1 m box resting on a wide floor, stepped until it sleeps.
struct RestingBox {
  Engine e;
  GameObject* box = nullptr;
  Rigidbody* rb = nullptr;
  BoxCollider* col = nullptr;

  RestingBox() {
    Log::SetEcho(false);
    GameObject& ground = e.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {200, 1, 200};
    box = &e.CreateObject("Box");
    box->transform().SetPosition({0, 0.5f, 0});
    col = &box->AddComponent<BoxCollider>();
    rb = &box->AddComponent<Rigidbody>();
    for (int i = 0; i < 600 && !rb->IsSleeping(); ++i) Steps(e, 1);
  }
  bool RayHits(Vector3 from, Vector3 dir) { return Physics::Raycast(from, dir, 10.0f, Physics::AllLayers); }
};

struct FieldCase {
  const char* name;
  std::function<void(RestingBox&)> write;
  std::function<void(RestingBox&)> check;  // after one more step (or a few, said in the check)
};

TEST(SleepingBodies, FieldsWrittenOnASleeperCountAtTheNextStep) {
  const FieldCase cases[] = {
      {"size grown: queries see the new box",
       [](RestingBox& w) { w.col->size = {3, 1, 3}; },
       [](RestingBox& w) { EXPECT_TRUE(w.RayHits({1.2f, 5, 0}, {0, -1, 0})); }},
      {"centre moved: queries see the box where it now is",
       [](RestingBox& w) { w.col->center = {2, 0, 0}; },
       [](RestingBox& w) {
         EXPECT_TRUE(w.RayHits({2, 5, 0}, {0, -1, 0}));
         RaycastHit hit;
         EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f) && hit.collider == w.col);
       }},
      {"turned into a trigger: no longer held up, it falls through the floor",
       [](RestingBox& w) { w.col->isTrigger = true; },
       [](RestingBox& w) {
         Steps(w.e, 30);
         EXPECT_LT(w.box->transform().position().y, -0.5f);
       }},
      {"made kinematic: it never sleeps",
       [](RestingBox& w) { w.rb->isKinematic = true; },
       [](RestingBox& w) { EXPECT_FALSE(w.rb->IsSleeping()); }},
      {"centre of mass moved: the body is rebuilt about it and stays where it stood",
       [](RestingBox& w) { w.rb->centerOfMass = {0, 0.3f, 0}; },
       [](RestingBox& w) {
         EXPECT_NEAR(w.rb->worldCenterOfMass().y, 0.8f, 0.02f);
         EXPECT_NEAR(w.box->transform().position().y, 0.5f, 0.02f);
       }},
      {"moved by MovePosition: it is there after the step",
       [](RestingBox& w) { w.rb->MovePosition({-4, 0.5f, 0}); },
       [](RestingBox& w) {
         EXPECT_NEAR(w.box->transform().position().x, -4.0f, 1e-3f);
         EXPECT_TRUE(w.RayHits({-4, 5, 0}, {0, -1, 0}));
       }},
      {"moved by its transform: the body follows",
       [](RestingBox& w) { w.box->transform().SetPosition({5, 0.5f, 0}); },
       [](RestingBox& w) {
         EXPECT_NEAR(w.rb->position().x, 5.0f, 0.01f);
         EXPECT_TRUE(w.RayHits({5, 5, 0}, {0, -1, 0}));
       }},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestingBox w;
    ASSERT_TRUE(w.rb->IsSleeping());
    c.write(w);
    Steps(w.e, 1);
    c.check(w);
  }
}

TEST(SleepingBodies, SleeperWokenByAFallingBodyIsSimulatedAndWrittenBack) {
  RestingBox w;
  ASSERT_TRUE(w.rb->IsSleeping());
  const Vector3 before = w.box->transform().position();
  // A heavy ball dropped on the box's edge knocks it about.
  GameObject& ball = w.e.CreateObject("Ball");
  ball.transform().SetPosition({0.45f, 3, 0});
  ball.AddComponent<SphereCollider>().radius = 0.3f;
  ball.AddComponent<Rigidbody>().mass = 20;
  Steps(w.e, 60);
  const Vector3 after = w.box->transform().position();
  EXPECT_GT(Vector3::Distance(before, after), 0.01f);
  // What the transform shows is where the simulated body is.
  EXPECT_NEAR(Vector3::Distance(after, w.rb->position()), 0.0f, 1e-4f);
}

TEST(TouchingPairs, ManyBodiesFallingThroughATriggerEachEnterAndLeaveOnceInTurn) {
  Log::SetEcho(false);
  Engine e;
  GameObject& zone = e.CreateObject("Zone");
  auto& box = zone.AddComponent<BoxCollider>();
  box.size = {4, 1, 4};
  box.isTrigger = true;
  auto& log = zone.AddComponent<TriggerLog>();
  // Balls stacked far enough apart never to touch; they cross the slab one
  // after another, so pairs part on many steps and the gaps pile up.
  constexpr int kBalls = 60;
  std::vector<std::string> expected;
  for (int i = 0; i < kBalls; ++i) {
    const std::string name = "Ball" + std::to_string(i);
    GameObject& ball = e.CreateObject(name);
    ball.transform().SetPosition({0, 2.0f + 1.6f * static_cast<float>(i), 0});
    ball.AddComponent<SphereCollider>().radius = 0.2f;
    ball.AddComponent<Rigidbody>();
    expected.push_back("enter:" + name);
    expected.push_back("exit:" + name);
  }
  Steps(e, 400);
  // Falling together, each ball is out before the next one comes in.
  EXPECT_EQ(log.calls, expected);
}

}  // namespace
}  // namespace eng
