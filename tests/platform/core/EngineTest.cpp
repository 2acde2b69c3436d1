// The engine's contract with components: lifecycle order, delayed calls and
// routines against game time, spawning with remapped references, removal and
// the missing-reference rule. Each fixture records what the engine called.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace eng;

namespace {

// Drives a real Engine frame by frame and compares what small probe components noted with
// sequences and counts written by hand. Recorder, Remover and Meddler append "object.hook" strings
// to the shared g_calls, while Linked, Waiter, Timed and FixedCounter keep their results in their
// own fields. Components wake as they are added, but Start and the per-frame calls need a Step, so
// tests alternate set-up with Frames and often clear g_calls between the two to compare a single
// pass. Failures inside a component show up as text in Log, which is checked by count.
std::vector<std::string> g_calls;

// Reads the object's name at the moment of the call, so the component must still be attached to a
// live object, even inside OnDestroy.
void Record(const Component& c, const std::string& what) { g_calls.push_back(c.gameObject().name() + "." + what); }

class Recorder : public Component {
 public:
  void Awake() override { Record(*this, "Awake"); }
  void OnEnable() override { Record(*this, "OnEnable"); }
  void OnDisable() override { Record(*this, "OnDisable"); }
  void Start() override { Record(*this, "Start"); }
  void Update() override { Record(*this, "Update"); }
  void OnDestroy() override { Record(*this, "OnDestroy"); }
  void Ping() { Record(*this, "Ping"); }
  // Naming the method as an operation is what would let it be called by string, as Timed does with
  // Invoke.
  static void Reflect(ClassBuilder<Recorder>& r) { r.Op("Ping", &Recorder::Ping); }
};
ENG_COMPONENT(Recorder, 0);

// Same hooks, earlier execution order.
class EarlyRecorder : public Recorder {
 public:
  static void Reflect(ClassBuilder<EarlyRecorder>& r) { InheritReflection<Recorder>(r); }
};
// Lower numbers run first: at -100 these get Start and Update before any component registered with
// 0, even one created earlier.
ENG_COMPONENT(EarlyRecorder, -100);

// Holds a reference to an object, to a component and a list of them beside plain values, so that
// copying can be checked for each kind of field.
class Linked : public Component {
 public:
  Ref<GameObject> target;
  Ref<Linked> peer;
  std::vector<Ref<Transform>> points;
  // Counts per-frame calls. It is a reflected field, so a copy begins with the count its template
  // had.
  int hits = 0;
  float speed = 1.5f;
  static void Reflect(ClassBuilder<Linked>& r) {
    r.Field("target", &Linked::target).Field("peer", &Linked::peer).Field("points", &Linked::points);
    r.Field("hits", &Linked::hits).Field("speed", &Linked::speed);
  }
  // Uses the target without testing it, so an empty reference throws MissingReference out of this
  // call.
  void UseTarget() { target->SetActive(false); }
  void Update() override { ++hits; }
};
ENG_COMPONENT(Linked, 0);

// Removes its target at once when it wakes, and records that it woke.
class Remover : public Component {
 public:
  Ref<GameObject> target;
  // Records before removing, so the waking of this object stands in g_calls ahead of anything the
  // removal causes.
  void Awake() override {
    Record(*this, "Awake");
    if (target) Engine::Get().DestroyImmediate(*target);
  }
  static void Reflect(ClassBuilder<Remover>& r) { r.Field("target", &Remover::target); }
};
ENG_COMPONENT(Remover, 0);

class Waiter : public Component {
 public:
  std::vector<double> marks;
  // Leaves three time marks: one at once when started, one when the wait ends and one a frame
  // later. The number of marks therefore tells how far the routine has got.
  Routine Run(float seconds) {
    marks.push_back(Time::timeAsDouble());
    co_await WaitForSeconds{seconds};
    marks.push_back(Time::timeAsDouble());
    co_await NextFrame{};
    marks.push_back(Time::timeAsDouble());
  }
  // Has no end of its own. The tick comes before the wait, so starting it adds one tick at once
  // and each later frame adds another.
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  int ticks = 0;
  static void Reflect(ClassBuilder<Waiter>&) {}
};
ENG_COMPONENT(Waiter, 0);

class Timed : public Component {
 public:
  std::vector<double> fired;
  void Fire() { fired.push_back(Time::timeAsDouble()); }
  // Books itself again from within its own call. If the engine ran newly booked calls in the same
  // pass, a zero delay would keep one Step going for ever.
  void Again() {
    fired.push_back(Time::timeAsDouble());
    Invoke("Again", 0);
  }
  // Invoke finds its method by these strings, so a name left out here cannot be booked.
  static void Reflect(ClassBuilder<Timed>& r) { r.Op("Fire", &Timed::Fire).Op("Again", &Timed::Again); }
};
ENG_COMPONENT(Timed, 0);

// Acts on others during its per-frame call, to probe one frame's pass.
class Meddler : public Component {
 public:
  Ref<Meddler> disableNext;  // stops a later one of the same class mid-pass
  bool spawn = false;        // adds a fresh Meddler mid-pass
  bool fail = false;         // throws MissingReference
  bool raise = false;        // throws some other error
  // No test assigns this, so using it in Update throws MissingReference when fail is set.
  Ref<GameObject> unset;
  // Records first, so a call that goes on to throw still appears in g_calls. The throwing branches
  // come last, which lets one call disable another and then fail.
  void Update() override {
    Record(*this, "Update");
    if (disableNext) disableNext->SetEnabled(false);
    if (spawn) {
      // Cleared before the new object is made, so setting the flag once yields one "Late" and not
      // one per frame.
      spawn = false;
      gameObject().engine().CreateObject("Late").AddComponent<Meddler>();
    }
    if (fail) unset->SetActive(false);
    if (raise) throw std::runtime_error("broken");
  }
  static void Reflect(ClassBuilder<Meddler>&) {}
};
ENG_COMPONENT(Meddler, 0);

class EngineTest : public ::testing::Test {
 protected:
  // g_calls and the log outlive the fixture, so what an earlier test left there would spoil the
  // exact comparisons and counts.
  void SetUp() override {
    g_calls.clear();
    Log::Clear();
  }
  // At the default step 30 frames come to about 0.5 s of game time, give or take rounding in the
  // sum.
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
  Engine engine;
};

TEST_F(EngineTest, StartsRunInExecutionOrderThenCreationOrder) {
  GameObject& a = engine.CreateObject("a");
  a.AddComponent<Recorder>();
  GameObject& b = engine.CreateObject("b");
  b.AddComponent<EarlyRecorder>();
  // Waking happens inside AddComponent, so it follows creation order; the -100 of b has no say
  // yet.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  g_calls.clear();
  Frames(1);
  // Both Starts come before the first Update, and b leads in each group although it was made
  // second.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Start", "a.Start", "b.Update", "a.Update"}));
}

TEST_F(EngineTest, PerFrameCallsKeepOrderAcrossClassesAndSeeChangesWithinThePass) {
  auto& a = engine.CreateObject("A").AddComponent<Meddler>();
  engine.CreateObject("B").AddComponent<Recorder>();
  auto& c = engine.CreateObject("C").AddComponent<Meddler>();
  auto& d = engine.CreateObject("D").AddComponent<Meddler>();
  engine.CreateObject("E").AddComponent<EarlyRecorder>();
  // Uses up the starts, so that the next frame consists of Update calls alone.
  Frames(1);
  g_calls.clear();
  a.spawn = true;
  // D comes after C in the pass, so its call has not yet been made when C disables it.
  c.disableNext = &d;
  c.fail = true;
  Frames(1);
  // Execution order first, then creation order, whatever the class; D was
  // stopped by C in the same pass, the spawned one waits for its start, and
  // C's missing reference stopped only C's call.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"E.Update", "A.Update", "B.Update", "C.Update"}));
  EXPECT_EQ(Log::Count("Meddler on 'C' Update: missing reference"), 1);
  g_calls.clear();
  c.fail = false;
  Frames(1);
  // D stays disabled, while Late has now been started and runs last because it was created last.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"E.Update", "A.Update", "B.Update", "C.Update", "Late.Update"}));
}

TEST_F(EngineTest, CallsThatThrowInOneRunOfAClassStopOnlyThemselves) {
  // Five of one class in a row: the first, a middle and the last throw.
  std::vector<Meddler*> m;
  for (int i = 0; i < 5; ++i) m.push_back(&engine.CreateObject("M" + std::to_string(i)).AddComponent<Meddler>());
  Frames(1);
  // M1 is left as the one that succeeds between two that throw, and M3 and M4 throw one straight
  // after the other.
  m[0]->fail = true;
  m[2]->raise = true;
  m[3]->fail = true;
  m[4]->fail = true;
  g_calls.clear();
  // Two passes show that a component which threw is called again in the next frame, hence the
  // doubled list and the counts of 2.
  Frames(2);
  const std::vector<std::string> pass{"M0.Update", "M1.Update", "M2.Update", "M3.Update", "M4.Update"};
  std::vector<std::string> twice = pass;
  twice.insert(twice.end(), pass.begin(), pass.end());
  EXPECT_EQ(g_calls, twice);
  for (const char* name : {"M0", "M3", "M4"})
    EXPECT_EQ(Log::Count(std::string("Meddler on '") + name + "' Update: missing reference"), 2) << name;
  // An exception of another type is caught too, and its own text is put in the log.
  EXPECT_EQ(Log::Count("Meddler on 'M2' Update: error: broken"), 2);
  EXPECT_EQ(Log::Count("Meddler on 'M1'"), 0);
}

TEST_F(EngineTest, ReusedComponentMemoryKeepsCreationOrderAndIdentity) {
  Recorder& first = engine.CreateObject("first").AddComponent<Recorder>();
  GameObject& gone = engine.CreateObject("gone");
  Ref<Recorder> old = gone.AddComponent<Recorder>();
  engine.CreateObject("last").AddComponent<Recorder>();
  Frames(1);
  // Destroy waits for the end of a frame, so the memory is not free for reuse until the Step
  // below.
  Destroy(gone);
  Frames(1);
  // The newcomer may sit where the removed one was; it still runs after the
  // older ones, and the old handle stays empty.
  Ref<Recorder> fresh = engine.CreateObject("fresh").AddComponent<Recorder>();
  EXPECT_FALSE(old);
  EXPECT_TRUE(fresh);
  // Lets the newcomer start before the recorded pass.
  Frames(1);
  g_calls.clear();
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first.Update", "last.Update", "fresh.Update"}));
  // Going from component to object and back must lead to the same object after the removal and
  // reuse around it.
  EXPECT_EQ(&first.gameObject().GetComponent<Recorder>()->gameObject(), &first.gameObject());
}

TEST_F(EngineTest, LongRunsOfAClassKeepOrderThroughHolesOtherClassesAndChangesMidPass) {
  // Long enough runs of one class to be walked by address: a stretch of
  // another class between them, removed ones leaving holes that a newcomer
  // may fill, and a pass that stops one ahead and meets throwing calls.
  std::vector<Meddler*> m;
  std::vector<std::string> order;
  // Adds the expected entry along with the object, so the order list grows in creation order just
  // as the engine's does.
  auto meddler = [&](const std::string& name) {
    m.push_back(&engine.CreateObject(name).AddComponent<Meddler>());
    order.push_back(name + ".Update");
  };
  for (int i = 0; i < 15; ++i) meddler("M" + std::to_string(i));
  for (int i = 0; i < 10; ++i) {
    engine.CreateObject("R" + std::to_string(i)).AddComponent<Recorder>();
    order.push_back("R" + std::to_string(i) + ".Update");
  }
  for (int i = 15; i < 30; ++i) meddler("M" + std::to_string(i));
  Frames(1);
  // The pointers m[5] and m[6] dangle after the next frame. They stay in the list so that the
  // index still equals the number in the name.
  for (int i : {5, 6}) Destroy(m[i]->gameObject());
  Frames(1);
  // Not added to m or order here: it belongs at the end of the expected pass even if it takes over
  // the memory of M5 or M6.
  engine.CreateObject("N").AddComponent<Meddler>();
  Frames(1);
  // M20 lies beyond the ten Recorders, so the change must be noticed in a later stretch of the
  // same class.
  m[10]->disableNext = m[20];
  m[12]->fail = true;
  m[26]->raise = true;
  g_calls.clear();
  Frames(1);
  // Of the 40 entries 37 remain: two were removed and M20 is stopped before its turn. N then makes
  // 38.
  std::erase_if(order, [](const std::string& s) { return s == "M5.Update" || s == "M6.Update" || s == "M20.Update"; });
  order.push_back("N.Update");
  EXPECT_EQ(g_calls, order);
  EXPECT_EQ(Log::Count("Meddler on 'M12' Update: missing reference"), 1);
  EXPECT_EQ(Log::Count("Meddler on 'M26' Update: error: broken"), 1);
}

TEST_F(EngineTest, LookUpsByClassFindDerivedClassesAndLearnNoMistakes) {
  GameObject& plain = engine.CreateObject("plain");
  plain.AddComponent<Recorder>();
  GameObject& early = engine.CreateObject("early");
  early.AddComponent<Linked>();
  // Added after a Linked, so a lookup for Recorder has to pass over an unrelated class before it
  // finds the derived one.
  EarlyRecorder& er = early.AddComponent<EarlyRecorder>();
  for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learnt
    EXPECT_EQ(early.GetComponent<Recorder>().get(), &er) << round;
    EXPECT_FALSE(plain.GetComponent<EarlyRecorder>()) << round;
    EXPECT_FALSE(plain.GetComponent<Linked>()) << round;
    EXPECT_EQ(early.GetComponents<Recorder>().size(), 1u) << round;
    // The two are the plain Recorder and the EarlyRecorder, which counts as a Recorder as well.
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 2u) << round;
  }
  // Two lookups have already failed to find this class on this object, and that answer must not
  // outlive the change.
  plain.AddComponent<EarlyRecorder>();
  EXPECT_TRUE(plain.GetComponent<EarlyRecorder>());
  EXPECT_TRUE(plain.GetComponent<Component>());
}

TEST(TransformChanges, SettingTheSameValueLeavesTheTreeAloneAndAChangeReachesChildren) {
  Engine engine;
  GameObject& parent = engine.CreateObject("parent");
  GameObject& child = engine.CreateObject("child", &parent.transform());
  Transform& p = parent.transform();
  Transform& c = child.transform();
  p.SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
  c.SetLocalPosition({0, 0, 1});
  // The parent's yaw of 90 turns the local offset (0,0,1) into (1,0,0), so the child stands at
  // (1,2,3) + (1,0,0) = (2,2,3).
  EXPECT_NEAR(c.position().x, 2, 1e-5f);
  EXPECT_NEAR(c.position().z, 3, 1e-5f);
  // Stamps are compared for equality alone; nothing here depends on how large they are or by how
  // much they grow.
  const auto parentStamp = p.changeStamp(), childStamp = c.changeStamp(), any = Transform::anyChangeStamp();
  // Each setter gets back the value it already holds, and none of them may count as a change.
  p.SetPosition(p.position());
  p.SetRotation(p.rotation());
  p.SetPositionAndRotation(p.position(), p.rotation());
  p.SetLocalScale(p.localScale());
  c.SetLocalPosition(c.localPosition());
  EXPECT_EQ(p.changeStamp(), parentStamp);
  EXPECT_EQ(c.changeStamp(), childStamp);
  EXPECT_EQ(Transform::anyChangeStamp(), any);
  p.SetPositionAndRotation({5, 0, 0}, Quaternion::identity());
  // The child was not set itself, yet its world position moved with the parent: (5,0,0) + (0,0,1)
  // = (5,0,1).
  EXPECT_NE(c.changeStamp(), childStamp);
  EXPECT_NEAR(c.position().x, 5, 1e-5f);
  EXPECT_NEAR(c.position().z, 1, 1e-5f);
}

TEST_F(EngineTest, DormantObjectsWakeOnFirstActivationOnly) {
  GameObject& level = engine.CreateObject("level");
  level.SetActive(false);
  GameObject& child = engine.CreateObject("child", &level.transform());
  // The parent is inactive, so adding the component does not wake it as it would elsewhere.
  child.AddComponent<Recorder>();
  Frames(2);
  EXPECT_TRUE(g_calls.empty()) << "a dormant object must not wake";

  level.SetActive(true);
  Frames(1);
  // Switching off and on between frames brings one OnDisable and one OnEnable, with no second
  // Awake or Start.
  level.SetActive(false);
  level.SetActive(true);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.Awake", "child.OnEnable", "child.Start", "child.Update",
                                               "child.OnDisable", "child.OnEnable", "child.Update"}));
}

TEST_F(EngineTest, DisabledComponentAwakesButGetsNoOtherCalls) {
  GameObject& go = engine.CreateObject("go");
  // With the object inactive the component can be disabled before it would wake.
  go.SetActive(false);
  Recorder& r = go.AddComponent<Recorder>();
  r.SetEnabled(false);
  go.SetActive(true);
  Frames(2);
  // Awake follows the object's activation, while OnEnable, Start and Update also need the
  // component to be enabled.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"go.Awake"}));
  r.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"go.Awake", "go.OnEnable", "go.Start", "go.Update"}));
}

// One row of the timing table: how fast game time runs, for how long, and what should have
// happened by then.
struct TimingCase {
  float scale;
  double realSeconds;  // run time at 60 frames per second
  int expectFired;     // a 1 s delayed call
  int expectSteps;     // physics steps
};

class FixedCounter : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
  static void Reflect(ClassBuilder<FixedCounter>&) {}
};
ENG_COMPONENT(FixedCounter, 0);

TEST_F(EngineTest, DelayedCallsAndPhysicsStepsFollowGameTime) {
  // The first row is 2 s of game time with 100 steps, thus 0.02 s a step. In the last row 4 s at
  // scale 0.01 give 0.04 s, which is two steps.
  const TimingCase cases[] = {
      {1.0f, 2.0, 1, 100},
      {0.0f, 5.0, 0, 0},
      {0.01f, 4.0, 0, 2},  // one step every 2 s of real time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    // A new engine for each row, so game time starts from zero.
    Engine e;
    GameObject& go = e.CreateObject("t");
    Timed& t = go.AddComponent<Timed>();
    FixedCounter& f = go.AddComponent<FixedCounter>();
    e.SetTimeScale(c.scale);
    t.Invoke("Fire", 1.0f);
    // Adding 0.5 before the cast rounds to the nearest frame; 2.0 s gives 120.
    int frames = static_cast<int>(c.realSeconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) e.Step(1.0 / 60);
    EXPECT_EQ(static_cast<int>(t.fired.size()), c.expectFired);
    // Summed frame times may fall just short of a step boundary, so one step either way is
    // accepted.
    EXPECT_NEAR(f.steps, c.expectSteps, 1);
    if (c.expectFired) {
      // A delayed call is made in the first frame at or past its time, so it may be up to a frame
      // late.
      EXPECT_NEAR(t.fired[0], 1.0, 1.0 / 60 + 1e-6);
    }
  }
}

TEST_F(EngineTest, DelayedCallArrivesAfterDisableAndDeactivationButNotAfterRemoval) {
  GameObject& a = engine.CreateObject("a");
  Timed& disabled = a.AddComponent<Timed>();
  GameObject& b = engine.CreateObject("b");
  Timed& inactive = b.AddComponent<Timed>();
  GameObject& c = engine.CreateObject("c");
  Timed& removed = c.AddComponent<Timed>();
  Ref<Timed> removedRef(removed);
  for (Timed* t : {&disabled, &inactive, &removed}) t->Invoke("Fire", 0.5f);
  disabled.SetEnabled(false);
  b.SetActive(false);
  // Takes effect at the end of the first frame, well before the 0.5 s call is due.
  Destroy(c);
  Frames(60);
  EXPECT_EQ(disabled.fired.size(), 1u);
  EXPECT_EQ(inactive.fired.size(), 1u);
  EXPECT_FALSE(removedRef);
  // The removed component's call must have been dropped, not left waiting in the queue.
  EXPECT_EQ(engine.pendingInvokes(), 0u);
}

TEST_F(EngineTest, CancelInvokeByNameAndUnknownNameIsLogged) {
  GameObject& go = engine.CreateObject("go");
  Timed& t = go.AddComponent<Timed>();
  t.Invoke("Fire", 0.2f);
  t.Invoke("Fire", 0.4f);
  t.Invoke("Again", 5.0f);
  EXPECT_TRUE(t.IsInvoking("Fire"));
  // Cancels both calls booked under this name and leaves the one booked as "Again".
  t.CancelInvoke("Fire");
  EXPECT_FALSE(t.IsInvoking("Fire"));
  EXPECT_TRUE(t.IsInvoking("Again"));
  t.Invoke("NoSuchThing", 0.1f);
  EXPECT_TRUE(Log::Contains("NoSuchThing"));
  // Half a second passes 0.2 s and 0.4 s but not 5 s, so an empty list shows that the cancelled
  // calls did not fire.
  Frames(30);
  EXPECT_TRUE(t.fired.empty());
}

TEST_F(EngineTest, SelfReschedulingCallWithNoDelayRunsOncePerFrame) {
  GameObject& go = engine.CreateObject("go");
  Timed& t = go.AddComponent<Timed>();
  t.Invoke("Again", 0);
  Frames(3);
  EXPECT_EQ(t.fired.size(), 3u);
}

TEST_F(EngineTest, RoutinesWaitGameTimeAndEndWithTheirObject) {
  GameObject& go = engine.CreateObject("go");
  Waiter& w = go.AddComponent<Waiter>();
  w.StartCoroutine(w.Run(0.5f));
  EXPECT_EQ(w.marks.size(), 1u) << "a routine runs at once up to its first wait";
  // 29 frames are about 0.483 s, still short of the wait.
  Frames(29);
  EXPECT_EQ(w.marks.size(), 1u);
  // Frame 30 lands on 0.5 s give or take rounding, so the wait ends there or
  // one frame later; the next-frame wait then takes exactly one more frame.
  for (int i = 0; i < 2 && w.marks.size() < 2; ++i) Frames(1);
  ASSERT_EQ(w.marks.size(), 2u);
  EXPECT_NEAR(w.marks[1], 0.5, 1.0 / 60 + 1e-6);
  Frames(1);
  EXPECT_EQ(w.marks.size(), 3u);

  w.StartCoroutine(w.Forever());
  Frames(3);
  // Taken after some frames, so what follows is measured as a difference.
  int before = w.ticks;
  w.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(w.ticks, before + 2) << "disabling the component alone does not stop a routine";
  // Activating again does not resume the routine, so the count must stand still from here.
  go.SetActive(false);
  go.SetActive(true);
  Frames(3);
  EXPECT_EQ(w.ticks, before + 2) << "deactivation ends the routine";
}

TEST_F(EngineTest, RoutineWaitsStandStillAtTimeScaleZero) {
  GameObject& go = engine.CreateObject("go");
  Waiter& w = go.AddComponent<Waiter>();
  engine.SetTimeScale(0);
  w.StartCoroutine(w.Run(0.1f));
  // Two seconds of real time, which at scale zero add nothing to the game time the wait counts.
  Frames(120);
  EXPECT_EQ(w.marks.size(), 1u);
  engine.SetTimeScale(1);
  // Ten frames are about 0.167 s, enough for the 0.1 s wait and the one-frame wait after it.
  Frames(10);
  EXPECT_EQ(w.marks.size(), 3u);
}

TEST_F(EngineTest, SpawnedCopyCarriesFieldsAndRemapsInternalReferences) {
  GameObject& outside = engine.CreateObject("outside");
  GameObject& tpl = engine.CreateTemplate("Soldier");
  GameObject& gun = engine.CreateObject("gun", &tpl.transform());
  Linked& root = tpl.AddComponent<Linked>();
  Linked& inner = gun.AddComponent<Linked>();
  root.target = Ref<GameObject>(gun);
  root.peer = Ref<Linked>(inner);
  // One entry points inside the template and one outside, so a single list shows both outcomes of
  // copying.
  root.points = {Ref<Transform>(gun.transform()), Ref<Transform>(outside.transform())};
  root.speed = 7.0f;
  inner.target = Ref<GameObject>(outside);
  Frames(1);
  EXPECT_EQ(root.hits, 0) << "templates are never live";

  Ref<GameObject> copy = Instantiate(tpl, Vector3(1, 2, 3), Quaternion::identity());
  ASSERT_TRUE(copy);
  Linked& c = *copy->GetComponent<Linked>();
  Transform& copyGun = copy->transform().GetChild(0);
  EXPECT_EQ(c.speed, 7.0f);
  // References within the template now lead to the matching parts of the copy, while those to
  // outside objects stay as they were.
  EXPECT_EQ(c.target.get(), &copyGun.gameObject());
  EXPECT_EQ(c.peer.get(), copyGun.gameObject().GetComponent<Linked>().get());
  EXPECT_EQ(c.points[0].get(), &copyGun);
  EXPECT_EQ(c.points[1].get(), &outside.transform());
  EXPECT_EQ(copyGun.gameObject().GetComponent<Linked>()->target.get(), &outside);
  EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
  Frames(1);
  EXPECT_EQ(c.hits, 1) << "a copy starts before its next per-frame call";
}

TEST_F(EngineTest, RemovalWithDelayHappensAtEndOfFrameAndHandlesTestFalse) {
  GameObject& go = engine.CreateObject("go");
  GameObject& child = engine.CreateObject("child", &go.transform());
  child.AddComponent<Recorder>();
  Ref<GameObject> ref(go);
  Ref<Recorder> childRec = child.GetComponent<Recorder>();
  Destroy(go, 0.5f);
  // 29 frames reach about 0.483 s, before the 0.5 s delay; two more reach about 0.517 s, past it.
  Frames(29);
  EXPECT_TRUE(ref);
  Frames(2);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(g_calls.back(), "child.OnDestroy");
  // Using a handle whose target has gone throws instead of reaching into freed memory.
  EXPECT_THROW(ref->name(), MissingReference);
}

TEST_F(EngineTest, DetachingAChildChangesChildCountAtOnce) {
  GameObject& group = engine.CreateObject("group");
  GameObject& a = engine.CreateObject("a", &group.transform());
  engine.CreateObject("b", &group.transform());
  a.transform().SetParent(nullptr);
  EXPECT_EQ(group.transform().childCount(), 1);
  // The remaining child moves from index 1 to 0, and the old index is then out of range and
  // throws.
  EXPECT_EQ(group.transform().GetChild(0).gameObject().name(), "b");
  EXPECT_THROW(group.transform().GetChild(1), MissingReference);
}

TEST_F(EngineTest, MissingReferenceStopsOneCallAndIsLoggedOnce) {
  GameObject& go = engine.CreateObject("holder");
  Linked& l = go.AddComponent<Linked>();
  // SafeCall catches the exception and logs the class, the object's name and the label passed
  // here.
  engine.SafeCall(l, "UseTarget", [&] { l.UseTarget(); });
  EXPECT_EQ(Log::Count("missing reference"), 1);
  EXPECT_TRUE(Log::Contains("Linked on 'holder' UseTarget"));
  Frames(2);
  EXPECT_EQ(l.hits, 2) << "the game goes on";
}

TEST_F(EngineTest, SurvivorsKeepTheirChildrenAcrossSceneUnload) {
  GameObject& keep = engine.CreateObject("keep");
  engine.CreateObject("kid", &keep.transform());
  GameObject& gone = engine.CreateObject("gone");
  Ref<GameObject> goneRef(gone);
  // Only the parent is marked; its child survives through it.
  engine.DontDestroyOnLoad(keep);
  engine.UnloadScene();
  EXPECT_FALSE(goneRef);
  ASSERT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(engine.roots()[0]->transform().GetChild(0).gameObject().name(), "kid");
}

TEST_F(EngineTest, BatchedObjectsWakeTogetherAndBackedOutOnesNeverWake) {
  engine.BeginBatch();
  GameObject& a = engine.CreateObject("a");
  a.AddComponent<Recorder>();
  GameObject& b = engine.CreateObject("b");
  b.AddComponent<Recorder>();
  EXPECT_TRUE(g_calls.empty());
  // Removed before it ever woke, so it gets no hook at all, not even OnDestroy.
  engine.DestroyImmediate(b);
  engine.EndBatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

// A batch root removed (and freed) by the wake of one before it is skipped,
// whichever way round the two were made, and the rest still wake.
TEST_F(EngineTest, BatchRootRemovedByAnotherRootsWakeIsSkipped) {
  engine.BeginBatch();
  GameObject& remover = engine.CreateObject("remover");
  Remover& r = remover.AddComponent<Remover>();
  GameObject& victim = engine.CreateObject("victim");
  victim.AddComponent<Recorder>();
  engine.CreateObject("child", &victim.transform()).AddComponent<Recorder>();
  engine.CreateObject("last").AddComponent<Recorder>();
  // The batch holds back Awake, which is why the target can still be set after the component was
  // added.
  r.target = Ref<GameObject>(&victim);
  engine.EndBatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"remover.Awake", "last.Awake", "last.OnEnable"}));
  // Of four objects made, the victim and its child are gone; the child went with its parent.
  EXPECT_EQ(engine.objectCount(), 2u);
  EXPECT_EQ(engine.roots().size(), 2u);
}

// Removal from the middle of the owned objects moves another into the gap;
// that one must still be found, removed and freed later.
TEST_F(EngineTest, ObjectsRemovedInAnyOrderAreAllFreed) {
  // Front to back, back to front, both ends first, and starting from the middle.
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 3, 1, 2}, {1, 3, 0, 2}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 4; ++i) made.emplace_back(&engine.CreateObject("o" + std::to_string(i)));
    const size_t before = engine.objectCount();
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_TRUE(made[order[k]]);
      engine.DestroyImmediate(*made[order[k]]);
      EXPECT_FALSE(made[order[k]]);
      // The count falls at once, with no frame in between: with four made, removing the first
      // leaves 3.
      EXPECT_EQ(engine.objectCount(), before - k - 1);
    }
  }
}

TEST_F(EngineTest, SeededRandomIsReproducible) {
  engine.Seed(7);
  // The first pair of brackets gets the generator and the second draws from it; reseeding must
  // undo that draw.
  auto first = engine.random()();
  engine.Seed(7);
  EXPECT_EQ(engine.random()(), first);
}

}  // namespace
