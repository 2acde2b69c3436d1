// Particle systems as a player sees them: how many particles come out over
// time, where they go, when they stop, and what a colliding system reports
// to its own object about the things it hit.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

// Sits beside a colliding system and keeps what each call reported.
class HitProbe : public Component {
 public:
  // What one callback delivered. The events are stored by value at that moment, because a later
  // request for the same object comes back empty, and the frame number lets a test tell that two
  // calls came from the same update.
  struct Call {
    GameObject* other;
    std::vector<ParticleCollisionEvent> events;
    std::uint64_t frame;
  };
  std::vector<Call> calls;
  // Fetches the events from inside the callback, while the system still holds them. The component
  // lookup is used unchecked, so a probe must share its object with a ParticleSystem.
  void OnParticleCollision(GameObject& other) override {
    Call c{&other, {}, gameObject().engine().frameCount()};
    GetComponent<ParticleSystem>()->GetCollisionEvents(other, c.events);
    calls.push_back(std::move(c));
  }
  static void Reflect(ClassBuilder<HitProbe>&) {}
};
ENG_COMPONENT(HitProbe, 0);

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  // Rounds to the nearest whole frame instead of cutting off, since seconds / dt can land just
  // below the intended count. For example 0.25 s at 1/60 s is 15 frames.
  void Run(float seconds, float dt = 1 / 60.f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Step(dt);
  }
  // Makes a playing system unless told otherwise. With play false it is stopped before the first
  // step, so its particles come from Emit alone. The 100 s lifetime outlasts the runs here, so a
  // count shows emission and not deaths; tests about ageing overwrite it.
  ParticleSystem& System(const Vector3& at = {}, bool play = true) {
    GameObject& go = engine.CreateObject("Effect");
    go.transform().SetPosition(at);
    auto& ps = go.AddComponent<ParticleSystem>();
    if (!play) ps.Stop();
    ps.startLifetime = 100;
    return ps;
  }
  // The size is the full extent centred on the position, so a wall at z 5 with depth 1 shows its
  // near face at z 4.5.
  GameObject& Wall(const std::string& name, const Vector3& at, const Vector3& size, int layer = 0) {
    GameObject& w = engine.CreateObject(name);
    w.transform().SetPosition(at);
    w.SetLayer(layer);
    w.AddComponent<BoxCollider>().size = size;
    return w;
  }
  Engine engine;
};

TEST_F(ParticleTest, EmissionRateOverTime) {
  struct Case { float rate, seconds, fps; int expected; };
  // Expected is rate times seconds, whatever the frame rate. At 5 per second and 60 fps a step is
  // owed 1/12 of a particle, so fractions have to carry over between steps for the first row to
  // reach 5.
  const Case cases[] = {{5, 1, 60, 5}, {5, 1, 10, 5}, {10, 2, 60, 20}, {100, 0.5f, 30, 50}, {0, 1, 60, 0},
                        {3, 1, 3, 3}};
  for (const Case& c : cases) {
    Engine e;
    auto& ps = e.CreateObject("Effect").AddComponent<ParticleSystem>();
    ps.emissionRate = c.rate;
    ps.startLifetime = 100;
    const int frames = static_cast<int>(std::lround(c.seconds * c.fps));
    for (int i = 0; i < frames; ++i) e.Step(1.0 / c.fps);
    EXPECT_NEAR(ps.particleCount(), c.expected, 1) << "rate " << c.rate << " for " << c.seconds << " s";
  }
}

TEST_F(ParticleTest, NonLoopingSystemEmitsForItsDurationThenStops) {
  ParticleSystem& ps = System();
  ps.looping = false;
  // One second at 10 per second gives 10 particles. The run lasts 3 s, so a system that went on
  // emitting would hold about 30.
  ps.duration = 1;
  ps.emissionRate = 10;
  Run(3);
  EXPECT_NEAR(ps.particleCount(), 10, 1);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionButLiveParticlesFinish) {
  ParticleSystem& ps = System();
  ps.emissionRate = 20;
  // Longer than the first second of emission, so no particle has died when the count of 20 is
  // taken, and the oldest is still only about 1.25 s old at the check after Stop.
  ps.startLifetime = 1.5f;
  Run(1);
  const int before = ps.particleCount();
  EXPECT_NEAR(before, 20, 1);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  Run(0.25f);
  EXPECT_LE(ps.particleCount(), before) << "no new particles after Stop";
  EXPECT_GT(ps.particleCount(), 0) << "the ones alive go on";
  // The youngest particles were born just before Stop, so they are about 1.75 s old after this
  // run, past their 1.5 s.
  Run(1.5f);
  EXPECT_EQ(ps.particleCount(), 0) << "all died at the end of their lifetime";
  ps.Play();
  // Half a second at 20 per second gives 10, so the time spent stopped is not made up for by a
  // burst.
  Run(0.5f);
  EXPECT_NEAR(ps.particleCount(), 10, 1);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, EmitAddsAtOnceUpToTheCap) {
  ParticleSystem& ps = System({}, false);
  ps.maxParticles = 8;
  ps.Emit(5);
  EXPECT_EQ(ps.particleCount(), 5);
  // Three places are left under the cap of 8, so three of these five are added and the other two
  // are dropped.
  ps.Emit(5);
  EXPECT_EQ(ps.particleCount(), 8);
  Run(0.5f);
  EXPECT_EQ(ps.particleCount(), 8) << "a stopped system only holds what was emitted";
}

TEST_F(ParticleTest, ConeShootsAlongTheTransformForwardAtStartSpeed) {
  ParticleSystem& ps = System({}, false);
  ps.gameObject().transform().SetEulerAngles(Vector3(0, 90, 0));  // forward = +x
  ps.shape = ParticleShape::Cone;
  ps.shapeAngle = 20;
  ps.startSpeed = 4;
  ps.Emit(200);
  // The velocities are read straight after Emit with no step between, so they are still the launch
  // values. The largest angle from +x must stay inside the 20 degree cone yet show real spread.
  float widest = 0;
  for (const Particle& p : ps.particles()) {
    EXPECT_NEAR(p.velocity.magnitude(), 4, 1e-3f);
    widest = std::max(widest, Vector3::Angle(p.velocity, Vector3::right()));
  }
  EXPECT_LE(widest, 20.01f);
  EXPECT_GT(widest, 10) << "spread over the cone, not a line";
}

TEST_F(ParticleTest, GravityColourAndSizeOverLife) {
  ParticleSystem& ps = System({0, 10, 0}, false);
  ps.shape = ParticleShape::Point;
  ps.startSpeed = 0;
  ps.gravityModifier = 1;
  ps.startLifetime = 2;
  ps.startColor = Color(1, 0, 0, 1);
  ps.endColor = Color(0, 0, 1, 0);
  ps.startSize = 1;
  ps.endSize = 3;
  ps.Emit(1);
  // Half of the 2 s life: red has gone from 1 to 0.5, blue from 0 to 0.5 and size from 1 to 2.
  Run(1);
  ASSERT_EQ(ps.particleCount(), 1);
  const Particle& p = ps.particles()[0];
  // Free fall gives 10 - 4.905 = 5.095. The tolerance leaves room for stepwise integration, which
  // can be off by about 9.81 / 60 / 2 = 0.08 m after one second.
  EXPECT_NEAR(p.position.y, 10 - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(p.color.r, 0.5f, 0.02f);
  EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
  EXPECT_NEAR(p.size, 2, 0.05f);
  // Takes the age to 2.05 s, just past the lifetime. The reference p points into the system's own
  // vector, so it must not be read after this.
  Run(1.05f);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, LocalSimulationFollowsTheSystem) {
  ParticleSystem& ps = System({}, false);
  ps.worldSpace = false;
  ps.startSpeed = 0;
  ps.Emit(1);
  // The system moves after the particle is born. With worldSpace off the stored position is
  // relative to the system, so it stays at zero instead of becoming -5 or 5.
  ps.gameObject().transform().SetPosition(Vector3(5, 0, 0));
  Run(0.1f);
  EXPECT_EQ(ps.particles()[0].position, Vector3::zero()) << "kept relative to the system";
}

// Motion is applied when particles are read; a system read every frame and
// one read once at the end must hold the same bits, through changes of
// gravity, colours, step length, a turning local-space system, deaths and
// runs long enough that the kept steps are dropped and caught up.
TEST(ParticleReadTest, ReadingOnlyAtTheEndGivesTheSameParticlesAsReadingEveryFrame) {
  Log::SetEcho(false);
  // Both runs make identical changes at identical steps and differ only in whether particles() is
  // called along the way. The lambda returns the vector by value, as the engine that holds the
  // original ends with the call.
  auto run = [](bool readEveryFrame, int& readsWithParticles) {
    Engine engine;
    GameObject& go = engine.CreateObject("Effect");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.worldSpace = false;
    ps.shape = ParticleShape::Sphere;
    ps.shapeRadius = 0.5f;
    ps.startLifetime = 100;  // the first few outlive the run, the rest die young
    ps.emissionRate = 40;
    ps.gravityModifier = 0.5f;
    ps.startColor = Color(1, 0.2f, 0.1f, 1);
    ps.endColor = Color(0, 0, 1, 0);
    ps.endSize = 3;
    for (int i = 0; i < 1200; ++i) {
      // Steps 0 to 4 cover about 0.11 s, which at 40 per second gives some four long-lived
      // particles. Later ones live 0.7 s, so deaths go on through the roughly 25 s run.
      if (i == 5) ps.startLifetime = 0.7f;
      // Changed ten steps before the end, so living particles have steps behind them under the old
      // values. A single late read must apply the old gravity to those steps and the new one to
      // the rest.
      if (i == 1190) {
        ps.gravityModifier = -1.3f;
        ps.endColor = Color(0.3f, 1, 0, 0.5f);
        ps.startSize = 2;
      }
      go.transform().SetRotation(Quaternion::Euler(0, 0, static_cast<float>(i) * 7));
      engine.Step(i % 3 == 0 ? 1 / 30.f : 1 / 70.f);
      if (readEveryFrame && !ps.particles().empty()) ++readsWithParticles;
    }
    return ps.particles();
  };
  int reads = 0, none = 0;
  const std::vector<Particle> everyFrame = run(true, reads);
  const std::vector<Particle> atEnd = run(false, none);
  // Proves that the first run really did read along the way. A few empty frames at the start are
  // allowed for, before the first particle appears.
  ASSERT_GT(reads, 1100);
  ASSERT_EQ(everyFrame.size(), atEnd.size());
  ASSERT_FALSE(atEnd.empty());
  for (size_t i = 0; i < atEnd.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(everyFrame[i].position, atEnd[i].position);
    EXPECT_EQ(everyFrame[i].velocity, atEnd[i].velocity);
    EXPECT_EQ(everyFrame[i].color, atEnd[i].color);
    EXPECT_EQ(everyFrame[i].size, atEnd[i].size);
    EXPECT_EQ(everyFrame[i].age, atEnd[i].age);
  }
}

TEST_F(ParticleTest, ThreeParticlesHittingOneObjectGiveOneCallWithThreeEvents) {
  GameObject& wall = Wall("Wall", {0, 0, 5}, {10, 10, 1});
  ParticleSystem& ps = System({}, false);
  auto& probe = ps.gameObject().AddComponent<HitProbe>();
  ps.shape = ParticleShape::Point;
  ps.startSpeed = 60;  // 1 m per frame: all three reach the wall face at z 4.5 in the same update
  ps.collision = true;
  ps.Emit(3);
  // Twelve steps at 1 m each carry the particles well past the 4.5 m to the wall.
  Run(0.2f);
  ASSERT_EQ(probe.calls.size(), 1u);
  const HitProbe::Call& c = probe.calls[0];
  EXPECT_EQ(c.other, &wall);
  ASSERT_EQ(c.events.size(), 3u);
  for (const ParticleCollisionEvent& e : c.events) {
    EXPECT_EQ(e.colliderObject, &wall);
    EXPECT_NEAR(e.intersection.z, 4.5f, 0.01f);
    EXPECT_NEAR(e.normal.z, -1, 0.01f);
    // The event holds the velocity of arrival, still heading into the wall, while the normal
    // points back toward the system.
    EXPECT_GT(e.velocity.z, 0);
  }
  std::vector<ParticleCollisionEvent> now;
  EXPECT_EQ(ps.GetCollisionEvents(wall, now), 0) << "events belong to the update that made them";
  EXPECT_EQ(ps.particleCount(), 0) << "a hit ends a particle's life by default";
}

TEST_F(ParticleTest, EachObjectHitInAnUpdateGetsItsOwnCall) {
  GameObject& left = Wall("Left", {-3, 0, 5}, {2, 2, 1});
  GameObject& right = Wall("Right", {3, 0, 5}, {2, 2, 1});
  ParticleSystem& ps = System({}, false);
  auto& probe = ps.gameObject().AddComponent<HitProbe>();
  ps.shape = ParticleShape::Point;
  ps.collision = true;
  ps.startSpeed = 0;
  ps.Emit(2);
  // Aim one particle at each wall.
  auto& parts = const_cast<std::vector<Particle>&>(ps.particles());
  // The wall spans x -4 to -2, and this line crosses its face at x -2.7, z 4.5. Both paths are
  // about 5.25 m long, so at 1 m per step the two hits fall in the same update.
  parts[0].velocity = Vector3(-3, 0, 5).normalized() * 60;
  parts[1].velocity = Vector3(3, 0, 5).normalized() * 60;
  Run(0.2f);
  ASSERT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls[0].frame, probe.calls[1].frame);
  EXPECT_NE(probe.calls[0].other, probe.calls[1].other);
  for (const auto& c : probe.calls) {
    EXPECT_TRUE(c.other == &left || c.other == &right);
    EXPECT_EQ(c.events.size(), 1u);
  }
}

TEST_F(ParticleTest, WallOnLayerZeroGivesTheWallAndThePoint) {
  GameObject& wall = Wall("Wall", {0, 1, 8}, {6, 6, 0.5f}, 0);
  ParticleSystem& ps = System({0, 1, 0}, false);
  auto& probe = ps.gameObject().AddComponent<HitProbe>();
  ps.shape = ParticleShape::Point;
  ps.collision = true;
  ps.startSpeed = 10;
  ps.Emit(1);
  Run(1.5f);
  ASSERT_EQ(probe.calls.size(), 1u);
  EXPECT_EQ(probe.calls[0].other, &wall);
  ASSERT_EQ(probe.calls[0].events.size(), 1u);
  const Vector3 p = probe.calls[0].events[0].intersection;
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.y, 1, 0.01f);
  // The face is at 8 - 0.25 = 7.75. At 10 m/s a step covers 1/6 m and the face falls between two
  // steps, so the reported point must be the crossing itself and not where the particle stood
  // after a step.
  EXPECT_NEAR(p.z, 7.75f, 0.01f);
}

TEST_F(ParticleTest, NoReportsWithoutCollisionOrOutsideTheMask) {
  struct Case { bool collision; int wallLayer; int mask; };
  // The first row has a fitting mask but collision off, the second leaves out just the wall's
  // layer 2, and the third lets in layer 0 while the wall is on 5.
  const Case cases[] = {{false, 0, ~(1 << 2)}, {true, 2, ~(1 << 2)}, {true, 5, 1 << 0}};
  for (const Case& c : cases) {
    Engine e;
    GameObject& w = e.CreateObject("Wall");
    w.transform().SetPosition(Vector3(0, 0, 3));
    w.SetLayer(c.wallLayer);
    w.AddComponent<BoxCollider>().size = Vector3(4, 4, 1);
    GameObject& go = e.CreateObject("Effect");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.Stop();
    auto& probe = go.AddComponent<HitProbe>();
    ps.shape = ParticleShape::Point;
    ps.collision = c.collision;
    ps.collidesWith = c.mask;
    ps.startSpeed = 20;
    ps.startLifetime = 2;
    ps.Emit(4);
    for (int i = 0; i < 30; ++i) e.Step(1 / 60.0);
    EXPECT_TRUE(probe.calls.empty()) << "collision " << c.collision << " layer " << c.wallLayer;
    // Thirty steps at 20 m/s reach about z 10, beyond the wall's far face at 3.5. An empty list
    // counts as 0, so particles lost on the way fail the check without indexing an empty vector.
    EXPECT_GT(ps.particles().empty() ? 0 : ps.particles()[0].position.z, 4) << "passed through";
  }
}

TEST_F(ParticleTest, EffectTemplatesBurstThenRemoveThemselves) {
  auto r = LoadSceneText(engine, R"({"objects":[{"include":"anim/Effects.json"}]})", "fx-test", AssetsDir());
  ASSERT_TRUE(r.ok) << r.error;
  for (const char* name : {"MuzzleFlash", "BulletHit", "Explosion", "Splash"}) {
    GameObject* tpl = engine.FindTemplate(name);
    ASSERT_TRUE(tpl) << name;
    // Held through a Ref because the effect destroys itself: the Ref then tests false, where a
    // plain pointer would be left dangling.
    Ref<GameObject> fx = engine.Instantiate(*tpl, Vector3(0, 1, 0), Quaternion::identity());
    engine.Step(1 / 60.0);
    Ref<ParticleSystem> ps = fx->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps) << name;
    EXPECT_GE(ps->particleCount(), 10) << name << " bursts at once";
    Run(3);
    EXPECT_FALSE(fx) << name << " is removed once its particles are gone";
  }
}

}  // namespace
}  // namespace eng
