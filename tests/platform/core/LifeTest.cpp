// Liveness records shared by scene items and their handles, counted by
// hand: handles copied, moved and reassigned in any order must test false
// once the target goes and free the record with the last of them (the
// sanitised build catches a record freed early or never). A component's
// pending delayed calls hang off its record, so firing, cancelling and
// removal in any mix must leave each component's own calls intact.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace eng;

namespace {

class Beacon : public Component {
 public:
  std::vector<std::string> got;
  void Ping() { got.push_back("Ping"); }
  void Pong() { got.push_back("Pong"); }
  static void Reflect(ClassBuilder<Beacon>& r) { r.Op("Ping", &Beacon::Ping).Op("Pong", &Beacon::Pong); }
};
ENG_COMPONENT(Beacon, 0);

TEST(LifeRecords, HandlesInAnyMixTestFalseOnceTheTargetGoesEvenPastTheEngine) {
  Ref<Beacon> copied, moved, assigned, outlives;
  Ref<GameObject> object;
  {
    Engine engine;
    GameObject& go = engine.CreateObject("b");
    Ref<Beacon> first = go.AddComponent<Beacon>();
    copied = first;
    Ref<Beacon> temp = first;
    moved = std::move(temp);
    assigned = copied;
    Ref<Beacon>& same = assigned;
    assigned = same;  // self-assignment keeps its count
    outlives = first;
    object = go;
    first.Reset();
    engine.Step(1.0 / 60);
    for (const Ref<Beacon>* r : {&copied, &moved, &assigned, &outlives}) EXPECT_TRUE(*r);
    Destroy(*copied);
    engine.Step(1.0 / 60);
    for (const Ref<Beacon>* r : {&copied, &moved, &assigned}) EXPECT_FALSE(*r);
    EXPECT_TRUE(object);
    outlives = Ref<Beacon>(&engine.CreateObject("c").AddComponent<Beacon>());
  }
  // The engine and everything in it are gone; the handles still answer.
  EXPECT_FALSE(outlives);
  EXPECT_FALSE(object);
  EXPECT_THROW(outlives->Ping(), MissingReference);
}

struct Schedule {
  int who;  // 0 or 1
  const char* op;
  float delay;
};
struct DelayedCase {
  const char* name;
  std::vector<Schedule> schedule;
  int cancelWho = -1;  // component whose calls named cancelOp are cancelled at 0.15 s
  const char* cancelOp = "";
  int removeWho = -1;  // component removed at 0.15 s
  std::vector<std::string> expect[2];
  bool invokingAfter[2];  // what IsInvoking says at the end
};

TEST(LifeRecords, EachComponentKeepsItsOwnDelayedCallsThroughFiringCancelAndRemoval) {
  const DelayedCase cases[] = {
      {"interleaved, all fire", {{0, "Ping", 0.1f}, {1, "Pong", 0.2f}, {0, "Pong", 0.3f}, {1, "Ping", 0.4f}},
       -1, "", -1, {{"Ping", "Pong"}, {"Pong", "Ping"}}, {false, false}},
      {"a later call due sooner fires first", {{0, "Ping", 0.3f}, {0, "Pong", 0.1f}, {1, "Ping", 0.2f}},
       -1, "", -1, {{"Pong", "Ping"}, {"Ping"}}, {false, false}},
      {"cancel by name leaves the rest", {{0, "Ping", 0.2f}, {1, "Ping", 0.2f}, {0, "Pong", 0.3f}, {0, "Ping", 0.4f}},
       0, "Ping", -1, {{"Pong"}, {"Ping"}}, {false, false}},
      {"cancel all of one", {{0, "Ping", 0.2f}, {1, "Pong", 0.3f}, {0, "Pong", 0.5f}},
       0, "", -1, {{}, {"Pong"}}, {false, false}},
      {"removal drops only its own", {{1, "Ping", 0.3f}, {0, "Ping", 0.2f}, {1, "Pong", 0.4f}, {0, "Pong", 0.1f}},
       -1, "", 1, {{"Pong", "Ping"}, {}}, {false, false}},
      {"one still waiting", {{0, "Ping", 0.1f}, {1, "Pong", 0.2f}, {1, "Ping", 50.0f}},
       -1, "", -1, {{"Ping"}, {"Pong"}}, {false, true}},
  };
  for (const DelayedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    Beacon* b[2] = {&engine.CreateObject("b0").AddComponent<Beacon>(), &engine.CreateObject("b1").AddComponent<Beacon>()};
    engine.Step(1.0 / 60);
    for (const Schedule& s : c.schedule) b[s.who]->Invoke(s.op, s.delay);
    std::vector<std::string> removedGot;
    for (int f = 0; f < 60; ++f) {
      engine.Step(0.01);
      if (f != 14) continue;
      if (c.cancelWho >= 0) {
        if (*c.cancelOp) b[c.cancelWho]->CancelInvoke(c.cancelOp);
        else b[c.cancelWho]->CancelInvoke();
      }
      if (c.removeWho >= 0) {
        removedGot = b[c.removeWho]->got;
        Destroy(*b[c.removeWho]);
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (i == c.removeWho) {
        EXPECT_EQ(removedGot, c.expect[i]);
        continue;
      }
      EXPECT_EQ(b[i]->got, c.expect[i]) << "component " << i;
      EXPECT_EQ(b[i]->IsInvoking(), c.invokingAfter[i]) << "component " << i;
    }
    EXPECT_EQ(engine.pendingInvokes(), static_cast<std::size_t>(c.invokingAfter[0]) + c.invokingAfter[1]);
    // Slots freed above are reused by fresh calls without crossing over.
    const int keep = c.removeWho == 0 ? 1 : 0;
    b[keep]->got.clear();
    b[keep]->Invoke("Ping", 0.0f);
    engine.Step(0.01);
    EXPECT_EQ(b[keep]->got, (std::vector<std::string>{"Ping"}));
  }
}

}  // namespace
