// Animator behaviour as a character sees it: damped parameters, triggers,
// blended transitions, playback speed, events per pass at any frame rate,
// root motion hand-off and bone poses at keyframes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

namespace eng {

// Records animation events and root motion the way a character script would.
class AnimProbe : public Component {
 public:
  // The two lists run in parallel: eventTimes[i] is the time at which events[i] arrived.
  std::vector<std::string> events;
  std::vector<float> eventTimes;
  void LeftFoot() { Note("LeftFoot"); }
  void RightFoot() { Note("RightFoot"); }
  void Start_() { Note("Start"); }
  void End() { Note("End"); }
  void Note(const std::string& n) {
    events.push_back(n);
    // This is the time of the frame that raised the event, not the exact moment inside the clip,
    // so tests that compare it allow for about a frame.
    eventTimes.push_back(Time::time());
  }
  // Matches whole names as given to Note, so a "Begin" event must be counted under "Start".
  int Count(const std::string& n) const { return static_cast<int>(std::count(events.begin(), events.end(), n)); }
  // Clip events find their method by these registered names. "Begin" leads to Start_, which notes
  // "Start"; a clip therefore says "Begin" while the lists hold "Start".
  static void Reflect(ClassBuilder<AnimProbe>& b) {
    b.Op("LeftFoot", &AnimProbe::LeftFoot);
    b.Op("RightFoot", &AnimProbe::RightFoot);
    b.Op("Begin", &AnimProbe::Start_);
    b.Op("End", &AnimProbe::End);
  }
};
ENG_COMPONENT(AnimProbe, 0);

// Takes the root motion: sums what the animator hands over.
class MotionTaker : public Component {
 public:
  Vector3 total;
  float yaw = 0;
  int calls = 0;
  // Having this operation on the object makes the animator hand its motion over instead of moving
  // the object. The deltas cover one frame each, so they have to be summed here.
  void OnAnimatorMove() {
    auto anim = GetComponent<Animator>();
    total += anim->deltaPosition();
    // Euler angles come back between 0 and 360, so a small turn to the left reads as nearly a full
    // circle. Taking off 360 above 180 gives it its sign back: 358.5 becomes -1.5.
    yaw += anim->deltaRotation().eulerAngles().y > 180 ? anim->deltaRotation().eulerAngles().y - 360
                                                       : anim->deltaRotation().eulerAngles().y;
    ++calls;
  }
  static void Reflect(ClassBuilder<MotionTaker>& b) { b.Op("OnAnimatorMove", &MotionTaker::OnAnimatorMove); }
};
ENG_COMPONENT(MotionTaker, 0);

namespace {

AnimatorControllerPtr Controller(const std::string& json) {
  std::string error;
  auto c = AnimatorController::FromJson(json, error);
  // This cannot be an ASSERT, which needs a function returning void. On bad JSON the test is
  // marked as failed with the parser's message and a null controller is returned.
  EXPECT_TRUE(c) << error;
  return c;
}

// Events use the operation names of AnimProbe. The root keys are time, x, y, z, so one pass of 1 s
// moves 1.5 forward, the speed that the root motion tests multiply by their playing time.
const char* kStepClip = R"({"name":"steps","length":1,"loop":true,
  "events":[{"time":0,"function":"Begin"},{"time":0.25,"function":"LeftFoot"},{"time":0.75,"function":"RightFoot"}],
  "root":{"position":[[0,0,0,0],[1,0,0,1.5]]}})";

// The clip text is pasted in unchanged, so it must be one complete JSON value. The state has no
// transitions and keeps playing.
std::string OneState(const std::string& clip) {
  return std::string(R"({"states":[{"name":"Walk","clip":)") + clip + "}]}";
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  Engine engine;
  void Run(float seconds, float dt) {
    // Rounded, not cut off: 0.5 / (1/60) may come out a hair under 30 in floats, and truncating
    // would then lose a frame.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Step(dt);
  }
};

TEST_F(AnimatorTest, DampedFloatConvergesWithoutOvershoot) {
  struct Case { float dampTime, dt, from, to; };
  // Three of the cases step by more than their damp time, such as 0.2 s steps against 0.1 s, where
  // a plain step toward the target would overshoot most easily.
  const Case cases[] = {{0.1f, 1 / 60.f, 0, 1},  {0.3f, 1 / 60.f, 0, 1},  {1.0f, 1 / 60.f, 2, -1},
                        {2.0f, 1 / 30.f, 0, 5},  {0.1f, 1 / 5.f, 0, 1},   {0.5f, 1 / 3.f, -1, 1},
                        {0.05f, 1 / 10.f, 1, 0}};
  for (const Case& c : cases) {
    // A new object for each case, so that no damping speed is carried over from the one before.
    GameObject& go = engine.CreateObject("Char");
    Animator& a = go.AddComponent<Animator>();
    // Without a damp time the value is set at once, which gives the start point.
    a.SetFloat("Forward", c.from);
    // Four damp times are allowed for settling. With 0.1 s of damping and 0.2 s steps that is just
    // 2 frames.
    const int frames = static_cast<int>(std::ceil(4 * c.dampTime / c.dt));
    for (int i = 0; i < frames; ++i) {
      a.SetFloat("Forward", c.to, c.dampTime, c.dt);
      const float v = a.GetFloat("Forward");
      // Which side counts as overshoot depends on the direction of travel, so falling cases such
      // as 2 to -1 need the opposite check.
      if (c.to > c.from) ASSERT_LE(v, c.to) << "damp " << c.dampTime << " frame " << i;
      else ASSERT_GE(v, c.to) << "damp " << c.dampTime << " frame " << i;
    }
    // The tolerance is 5% of the distance covered: going from 2 to -1 allows 0.15.
    EXPECT_NEAR(a.GetFloat("Forward"), c.to, 0.05f * std::fabs(c.to - c.from))
        << "damp " << c.dampTime << " dt " << c.dt;
  }
}

TEST_F(AnimatorTest, DampingAfterATargetChangeNeverPassesTheNewTarget) {
  Animator& a = engine.CreateObject("Char").AddComponent<Animator>();
  for (int i = 0; i < 20; ++i) a.SetFloat("Turn", 1, 0.3f, 1 / 60.f);  // moving fast toward 1
  const float mid = a.GetFloat("Turn");
  // Makes sure the value really is under way; from a standstill the next check would prove little.
  ASSERT_GT(mid, 0.3f);
  // The speed built up toward 1 would carry the value past a target only 0.01 away, so this step
  // has to be held at the new target.
  a.SetFloat("Turn", mid + 0.01f, 0.3f, 1 / 60.f);  // new target just ahead
  EXPECT_LE(a.GetFloat("Turn"), mid + 0.01f);
}

// Idle leaves on the trigger, while Fire has no condition and goes back by its exit time alone. A
// trigger left set would therefore send the character round again.
const char* kShootController = R"({
  "parameters":[{"name":"Shoot","type":"trigger"}],
  "states":[
    {"name":"Idle","clip":{"length":1,"loop":true},
     "transitions":[{"to":"Fire","duration":0.1,"conditions":[{"param":"Shoot"}]}]},
    {"name":"Fire","clip":{"length":0.3,"loop":false},
     "transitions":[{"to":"Idle","duration":0.1,"exitTime":1}]}]})";

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsThenClear) {
  GameObject& go = engine.CreateObject("Char");
  Animator& a = go.AddComponent<Animator>();
  a.controller = Controller(kShootController);
  // The first step puts the animator into its first state, so the trigger below is set with Idle
  // already playing.
  engine.Step(1 / 60.0);
  ASSERT_TRUE(a.IsInState("Idle"));
  a.SetTrigger("Shoot");
  EXPECT_TRUE(a.GetTrigger("Shoot"));
  engine.Step(1 / 60.0);
  EXPECT_EQ(a.nextState(), "Fire");
  // The trigger is used up when the transition starts, not when the blend ends.
  EXPECT_FALSE(a.GetTrigger("Shoot"));
  int entries = 0;
  std::string last = a.currentState();
  // 180 frames are 3 s, long enough for several rounds of a 0.3 s Fire clip with 0.1 s blends, so
  // a trigger that fired twice would be counted. During the blend Fire is still the next state; an
  // entry counts when it becomes the current one.
  for (int i = 0; i < 180; ++i) {
    engine.Step(1 / 60.0);
    if (a.currentState() == "Fire" && last != "Fire") ++entries;
    last = a.currentState();
  }
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(AnimatorTest, UnusedTriggerStaysSetAndResetClearsIt) {
  Animator& a = engine.CreateObject("Char").AddComponent<Animator>();
  a.controller = Controller(kShootController);
  a.Play("Fire");
  a.SetTrigger("Shoot");  // Fire has no transition on it
  // A frame in which no transition uses the trigger must not drop it.
  engine.Step(1 / 60.0);
  EXPECT_TRUE(a.GetTrigger("Shoot"));
  a.ResetTrigger("Shoot");
  EXPECT_FALSE(a.GetTrigger("Shoot"));
}

// The arm is held at 0 degrees in Idle and at 90 in Walk, so its angle shows the blend weight
// directly, whatever the clip time.
const char* kBlendController = R"({
  "parameters":[{"name":"Forward","type":"float"}],
  "states":[
    {"name":"Idle","clip":{"length":1,"bones":{"Arm":{"rotation":[[0,0,0,0],[1,0,0,0]]}}},
     "transitions":[{"to":"Walk","duration":0.5,"conditions":[{"param":"Forward","mode":"greater","threshold":0.5}]}]},
    {"name":"Walk","clip":{"length":1,"bones":{"Arm":{"rotation":[[0,90,0,0],[1,90,0,0]]}}}}]})";

TEST_F(AnimatorTest, TransitionWaitsForItsConditionThenBlendsOverItsDuration) {
  GameObject& go = engine.CreateObject("Char");
  GameObject& arm = engine.CreateObject("Arm", &go.transform());
  Animator& a = go.AddComponent<Animator>();
  a.controller = Controller(kBlendController);
  // Just under the threshold of 0.5, so half a second of frames must not start anything.
  a.SetFloat("Forward", 0.4f);
  Run(0.5f, 1 / 60.f);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_FALSE(a.isInTransition());
  a.SetFloat("Forward", 1);
  engine.Step(1 / 60.0);  // the transition starts here
  EXPECT_EQ(a.nextState(), "Walk");
  Run(0.25f, 1 / 60.f);
  const float halfway = arm.transform().localEulerAngles().x;
  // Half of the 0.5 s blend gives 45 degrees. One frame is 1/30 of the blend, or 3 degrees, so the
  // tolerance of 4 allows being one frame off.
  EXPECT_NEAR(halfway, 45, 4);
  // Together with the 0.25 s before, this runs past the end of the blend.
  Run(0.3f, 1 / 60.f);
  EXPECT_TRUE(a.IsInState("Walk"));
  EXPECT_NEAR(arm.transform().localEulerAngles().x, 90, 0.5f);
}

TEST_F(AnimatorTest, PlaybackSpeedStretchesTheClip) {
  struct Case { float animatorSpeed, stateSpeed, expectedEnd; };
  // The two speeds multiply, and the 1 s clip ends at 1 / (animator speed * state speed): 1 / 0.8
  // = 1.25 s, whichever of them is 0.8.
  const Case cases[] = {{0.8f, 1, 1.25f}, {1, 1, 1.0f}, {2, 1, 0.5f}, {1, 0.8f, 1.25f}};
  for (const Case& c : cases) {
    Engine e;
    GameObject& go = e.CreateObject("Char");
    auto& probe = go.AddComponent<AnimProbe>();
    Animator& a = go.AddComponent<Animator>();
    a.speed = c.animatorSpeed;
    a.controller = Controller(std::string(R"({"states":[{"name":"Once","speed":)") + std::to_string(c.stateSpeed) +
                              R"(,"clip":{"length":1,"loop":false,"events":[{"time":1,"function":"End"}]}}]})");
    // Stops at the first event, or after 4 s so that a missing event fails the test instead of
    // hanging it.
    for (int i = 0; i < 240 && probe.events.empty(); ++i) e.Step(1 / 60.0);
    // Must stop the test on failure, since eventTimes[0] does not exist without an event.
    ASSERT_EQ(probe.Count("End"), 1);
    EXPECT_NEAR(probe.eventTimes[0], c.expectedEnd, 1.5f / 60) << "speed " << c.animatorSpeed;
    for (int i = 0; i < 60; ++i) e.Step(1 / 60.0);
    EXPECT_EQ(probe.Count("End"), 1) << "a finished clip raises its end event once";
  }
}

TEST_F(AnimatorTest, LoopingClipRaisesEachEventOncePerPassAtAnyFrameRate) {
  // Events sit at 0, 0.25 and 0.75 of a 1 s loop; playback ends at frames / fps * speed
  // seconds, kept clear of the event times so rounding cannot move a count.
  struct Case { float fps, speed; int frames; float playback; };
  // The low rates make one frame cross several events: at 3 fps and speed 2.5 a step covers 0.83 s
  // of the clip, so the first frame alone passes 0, 0.25 and 0.75.
  const Case cases[] = {{60, 1, 270, 4.5f}, {20, 1, 90, 4.5f}, {10, 1, 45, 4.5f}, {5, 1, 22, 4.4f},
                        {10, 3, 15, 4.5f},  {5, 3, 8, 4.8f},   {3, 2.5f, 5, 4.1667f}};
  // Counts the moments at, at + 1, at + 2 and so on that lie before the end. For 4.5 s of
  // playback, 0.25 gives 5 (the last at 4.25) and 0.75 gives 4 (the last at 3.75).
  auto expected = [](float at, float total) {
    int n = 0;
    for (float t = at; t < total; t += 1) ++n;
    return n;
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& go = e.CreateObject("Char");
    auto& probe = go.AddComponent<AnimProbe>();
    Animator& a = go.AddComponent<Animator>();
    a.speed = c.speed;
    a.controller = Controller(OneState(kStepClip));
    for (int i = 0; i < c.frames; ++i) e.Step(1 / c.fps);
    const std::string where = "fps " + std::to_string(c.fps) + " speed " + std::to_string(c.speed);
    EXPECT_EQ(probe.Count("LeftFoot"), expected(0.25f, c.playback)) << where;
    EXPECT_EQ(probe.Count("RightFoot"), expected(0.75f, c.playback)) << where;
    EXPECT_EQ(probe.Count("Start"), expected(0, c.playback)) << where << " (the start of every pass, the first included)";
    // Within each frame events come in clip order, so steps alternate.
    std::vector<std::string> feet;
    // The start events fall between a right and a left step and are left out, so that the feet
    // alone must alternate.
    for (const auto& n : probe.events)
      if (n != "Start") feet.push_back(n);
    for (size_t i = 0; i < feet.size(); ++i) EXPECT_EQ(feet[i], i % 2 == 0 ? "LeftFoot" : "RightFoot") << where;
  }
}

TEST_F(AnimatorTest, RootMotionGoesToTheTakerAndTheObjectStays) {
  GameObject& go = engine.CreateObject("Char");
  go.transform().SetEulerAngles(Vector3(0, 90, 0));  // facing +x
  auto& taker = go.AddComponent<MotionTaker>();
  Animator& a = go.AddComponent<Animator>();
  a.applyRootMotion = true;
  a.controller = Controller(OneState(kStepClip));
  Run(2, 1 / 60.f);
  // Although applyRootMotion is set, the taker comes first and the object itself must not move.
  EXPECT_NEAR(go.transform().position().magnitude(), 0, 1e-5f);
  EXPECT_GT(taker.calls, 100);
  // 2 s at 1.5 per second. The clip moves along its own z and the object faces +x, so the deltas
  // arrive already turned into world space.
  EXPECT_NEAR(taker.total.x, 3.0f, 0.05f);  // 1.5 m/s along the character's forward
  EXPECT_NEAR(taker.total.z, 0, 0.01f);
  // The delta is that of the last frame alone, 1.5 / 60 = 0.025, not a running sum.
  EXPECT_NEAR(a.deltaPosition().magnitude(), 1.5f / 60, 0.002f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectOnlyWhenAppliedAndNotTaken) {
  for (bool apply : {true, false}) {
    Engine e;
    GameObject& go = e.CreateObject("Char");
    Animator& a = go.AddComponent<Animator>();
    a.applyRootMotion = apply;
    a.controller = Controller(OneState(kStepClip));
    for (int i = 0; i < 120; ++i) e.Step(1 / 60.0);
    // 120 frames are two passes of the loop, so reaching 3.0 also shows that the motion adds up
    // across the wrap instead of jumping back to the clip's start.
    EXPECT_NEAR(go.transform().position().z, apply ? 3.0f : 0.0f, 0.05f) << "apply " << apply;
  }
}

TEST_F(AnimatorTest, RootYawTurnsTheCharacter) {
  GameObject& go = engine.CreateObject("Char");
  Animator& a = go.AddComponent<Animator>();
  a.applyRootMotion = true;
  // Yaw keys are time and degrees: half way through a turn from 0 to 90 the character faces 45.
  a.controller = Controller(OneState(R"({"length":1,"root":{"yaw":[[0,0],[1,90]]}})"));
  Run(0.5f, 1 / 60.f);
  EXPECT_NEAR(go.transform().eulerAngles().y, 45, 1);
}

TEST_F(AnimatorTest, BonesTakeTheirKeyedPosesAtKeyframeTimes) {
  GameObject& go = engine.CreateObject("Char");
  GameObject& hips = engine.CreateObject("Hips", &go.transform());
  GameObject& spine = engine.CreateObject("Spine", &hips.transform());
  GameObject& head = engine.CreateObject("Head", &spine.transform());
  head.transform().SetLocalPosition(Vector3(0, 0.5f, 0));
  Animator& a = go.AddComponent<Animator>();
  a.controller = Controller(OneState(R"({"length":1,"loop":false,"bones":{
      "Spine":{"rotation":[[0,0,0,0],[0.5,0,90,0],[1,30,90,0]]},
      "Hips":{"position":[[0,0,1,0],[0.5,0,0.8,0],[1,0,1,0]]}}})"));
  struct Key { float at; float spineX, spineY, hipsY; };
  // 0.25 lies between keys and checks the interpolation: the spine is half way to 90 and the hips
  // half way from 1 to 0.8. The time 1.5 is past the end of a clip that does not loop, so the last
  // pose must hold.
  const Key keys[] = {{0.25f, 0, 45, 0.9f}, {0.5f, 0, 90, 0.8f}, {1.0f, 30, 90, 1.0f}, {1.5f, 30, 90, 1.0f}};
  float t = 0;
  for (const Key& k : keys) {
    // Steps of 0.125 are exact in binary, so the clip lands right on the key times without drift.
    while (t < k.at - 1e-4f) {
      engine.Step(0.125);
      t += 0.125f;
    }
    const Vector3 e = spine.transform().localEulerAngles();
    EXPECT_NEAR(e.x, k.spineX, 0.1f) << "t " << k.at;
    EXPECT_NEAR(e.y, k.spineY, 0.1f) << "t " << k.at;
    EXPECT_NEAR(hips.transform().localPosition().y, k.hipsY, 1e-4f) << "t " << k.at;
    EXPECT_EQ(head.transform().localPosition(), Vector3(0, 0.5f, 0)) << "an unkeyed bone keeps its pose";
  }
}

TEST_F(AnimatorTest, BlendStateMixesClipsByTwoFloats) {
  // The clips sit at (Turn, Forward): standing at (0, 0), walking at (0, 1), turning at (1, 0).
  const std::string ctl = R"({"parameters":[{"name":"Forward"},{"name":"Turn"}],
    "states":[{"name":"Move","blend":{"x":"Turn","y":"Forward","clips":[
      {"clip":{"length":1,"root":{"position":[[0,0,0,0],[1,0,0,0]]}},"pos":[0,0]},
      {"clip":{"length":1,"root":{"position":[[0,0,0,0],[1,0,0,1.5]]}},"pos":[0,1]},
      {"clip":{"length":1,"root":{"yaw":[[0,0],[1,90]]}},"pos":[1,0]}]}}]})";
  struct Case { float forward, turn, speed, yawRate; };
  // Forward 0.5 lies midway between standing and walking and gives 0.75. Forward 3 is beyond the
  // walking clip and is held to its 1.5, not scaled up.
  const Case cases[] = {{1, 0, 1.5f, 0}, {0.5f, 0, 0.75f, 0}, {0, 0, 0, 0}, {0, 1, 0, 90}, {3, 0, 1.5f, 0}};
  for (const Case& c : cases) {
    Engine e;
    GameObject& go = e.CreateObject("Char");
    auto& taker = go.AddComponent<MotionTaker>();
    Animator& a = go.AddComponent<Animator>();
    a.controller = Controller(ctl);
    a.SetFloat("Forward", c.forward);
    a.SetFloat("Turn", c.turn);
    for (int i = 0; i < 30; ++i) e.Step(1 / 60.0);
    // 30 frames are 0.5 s, so walking covers 0.75 and turning 45 degrees.
    EXPECT_NEAR(taker.total.magnitude(), c.speed * 0.5f, 0.02f) << "forward " << c.forward << " turn " << c.turn;
    EXPECT_NEAR(taker.yaw, c.yawRate * 0.5f, 0.5f) << "forward " << c.forward << " turn " << c.turn;
  }
}

TEST_F(AnimatorTest, AnyStateTransitionReachesDeadOnceAndStays) {
  const std::string ctl = R"({"parameters":[{"name":"Dead","type":"bool"}],
    "states":[{"name":"Idle","clip":{"length":1}},{"name":"Dead","clip":{"length":1,"loop":false}}],
    "anyState":[{"to":"Dead","duration":0.1,"conditions":[{"param":"Dead"}]}]})";
  Animator& a = engine.CreateObject("Char").AddComponent<Animator>();
  a.controller = Controller(ctl);
  a.SetBool("Dead", true);
  // "Dead" stays true throughout, so the condition holds in each of these frames, also once the
  // state has been reached.
  Run(0.5f, 1 / 60.f);
  EXPECT_TRUE(a.IsInState("Dead"));
  EXPECT_FALSE(a.isInTransition());
  // A restart in each frame would keep the time near 0; after 0.5 s in a 1 s clip it should be
  // well on its way.
  EXPECT_GT(a.normalizedTime(), 0.3f) << "staying in Dead, not restarting it each frame";
}

// Names in the controller are resolved when it is bound; a parameter that
// code creates only later, and a controller swapped in, must still be read.
TEST_F(AnimatorTest, ConditionsFollowParametersMadeLaterAndASwappedController) {
  // "Hurt" is not declared: it exists only once code sets it.
  const std::string first = R"({"states":[{"name":"Idle","clip":{"length":1}},{"name":"Hit","clip":{"length":1}}],
    "anyState":[{"to":"Hit","duration":0,"conditions":[{"param":"Hurt"}]}]})";
  // The same state names in another order: destinations are by name.
  const std::string second = R"({"parameters":[{"name":"Go","type":"bool"}],
    "states":[{"name":"Run","clip":{"length":1}},{"name":"Idle","clip":{"length":1}},{"name":"Hit","clip":{"length":1}}],
    "defaultState":"Idle",
    "anyState":[{"to":"Run","duration":0,"conditions":[{"param":"Go"}]}]})";
  Animator& a = engine.CreateObject("Char").AddComponent<Animator>();
  a.controller = Controller(first);
  // A condition on a parameter that does not exist yet must count as not met, so Idle goes on.
  Run(0.1f, 1 / 60.f);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetBool("Hurt", true);
  engine.Step(1 / 60.0);
  EXPECT_TRUE(a.IsInState("Hit")) << "a parameter made after binding is read";
  // The swap happens while in "Hit", a state that the second controller has as well, and yet it
  // must begin in its own default. Idle was first in the old list and is second here, so a kept
  // index would lead to the wrong state.
  a.controller = Controller(second);
  Run(0.1f, 1 / 60.f);
  EXPECT_TRUE(a.IsInState("Idle")) << "the new controller starts in its default state";
  a.SetBool("Go", true);
  engine.Step(1 / 60.0);
  EXPECT_TRUE(a.IsInState("Run")) << "the new controller's transitions are used";
}

TEST(AnimationAssets, ControllerLoadsInlineOrByNameAndRefusesBadData) {
  Log::SetEcho(false);
  // The loader takes JSON text: a quoted string names a stored controller, an object is the
  // controller itself.
  const auto* loader = AssetRegistry::Find("AnimatorController");
  ASSERT_TRUE(loader);
  std::string error;
  auto a = (*loader)("\"Humanoid\"", error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a, (*loader)("\"Humanoid\"", error)) << "one shared instance per file";
  // The loader's result is of a general type; the cast is right because the loader was looked up
  // under this very type name.
  auto ctl = std::static_pointer_cast<AnimatorController>(a);
  EXPECT_TRUE(ctl->FindState("Locomotion"));
  EXPECT_TRUE(ctl->FindParameter("Forward"));

  EXPECT_TRUE((*loader)(R"({"states":[{"name":"A","clip":{"length":2}}]})", error)) << error;

  struct Bad { const char* json; const char* part; };
  // Each entry pairs a value that must be refused with a part of the message it must give, so that
  // a refusal for another reason does not pass.
  const Bad bad[] = {{"\"../secrets\"", "not a plain name"},
                     {"\"no_such_controller\"", "cannot read"},
                     {R"({"states":[]})", "no states"},
                     {R"({"states":[{"name":"A"}]})", "needs \"clip\""},
                     {R"({"states":[{"name":"A","clip":{"length":1}}],"anyState":[{"to":"B","conditions":[{"param":"x"}]}]})",
                      "unknown state"},
                     {R"({"states":[{"name":"A","clip":{"length":1,"bones":{"X":{"rotation":[[0,1]]}}}}]})", "rotation"},
                     // Names that must be strings, given as something else.
                     {R"({"states":[{"name":"A","clip":{"length":1}}],"parameters":[{"name":"p","type":5}]})",
                      "type must be a string"},
                     {R"({"states":[{"name":"A","clip":{"length":1},"transitions":[{"to":"A","conditions":[{"param":"p","mode":null}]}]}]})",
                      "mode must be a string"},
                     {R"({"states":[{"name":"A","blend":{"x":[],"clips":[{"clip":{"length":1}}]}}]})",
                      "must be parameter names"}};
  for (const Bad& b : bad) {
    // Emptied each time, or a message left from the entry before could satisfy the search.
    error.clear();
    EXPECT_FALSE((*loader)(b.json, error)) << b.json;
    EXPECT_NE(error.find(b.part), std::string::npos) << error;
  }
  ASSERT_TRUE(AssetRegistry::Find("AnimationClip"));
  auto walk = std::static_pointer_cast<AnimationClip>((*AssetRegistry::Find("AnimationClip"))("\"walk\"", error));
  ASSERT_TRUE(walk) << error;
  EXPECT_NEAR(walk->RootDelta(0, 1).z, 1.5f, 1e-4f);
}

}  // namespace
}  // namespace eng
