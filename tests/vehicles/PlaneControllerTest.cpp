// Plane flight as a pilot feels it: the axis switches past +-0.8, the speed
// gates, bank steps of the body mesh, pitch limits, gravity by throttle and
// ground, the health taken over from the on-foot bar and the single loss.
#include <gtest/gtest.h>

#include "AircraftFixtures.h"

namespace aircrafttest {

ENG_COMPONENT(StepCounter, 0);

namespace {

float Turned(float heading) { return Mathf::DeltaAngle(0.0f, heading); }

// Level flight at `speed` along +z with the gates of the last frame settled.
void Cruise(PlaneWorld& w, float speed) {
  w.Begin();
  w.gm->forwardInput = 1;  // gravity off; the thrust factor is 0 here
  w.body->SetVelocity({0, 0, speed});
  w.Step(3);
}

}  // namespace

TEST(PlaneFlight, AxisSwitchesAndSpeedGatesForOneStep) {
  struct Case {
    const char* name;
    float h, v, speed;
    float turned, bank, pitch;  // after one step from pitch 10, bank 10
  };
  const Case cases[] = {
      {"exactly +0.8 does nothing", 0.8f, 0.8f, 15, 0, 10, 10},
      {"exactly -0.8 does nothing", -0.8f, -0.8f, 15, 0, 10, 10},
      {"0.5 neither turns nor eases", 0.5f, 0.5f, 15, 0, 10, 10},
      {"-0.3 neither turns nor eases", -0.3f, -0.3f, 15, 0, 10, 10},
      {"right turn banks the mesh, pitch eases", 0.81f, 0, 15, 1, 5, 9},
      {"left turn banks the other way", -0.81f, 0, 15, -1, 15, 9},
      {"nose down, bank eases", 0, 0.81f, 15, 0, 9, 11},
      {"nose up", 0, -0.81f, 15, 0, 9, 9},
      {"speed exactly takeOffSpeed ignores pitch", 0, 1, 10, 0, 9, 9},
      {"just above takeOffSpeed pitches", 0, 1, 10.5f, 0, 9, 11},
      {"speed exactly steerSpeed ignores turn", 1, 1, 0.3f, 0, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneWorld w;
    Cruise(w, c.speed);
    w.plane->transform().SetEulerAngles({10, 0, 0});
    w.bodyMesh->SetLocalEulerAngles({0, 0, 10});
    VirtualInput::SetAxis("Horizontal", c.h);
    VirtualInput::SetAxis("Vertical", c.v);
    w.Step(1);
    EXPECT_NEAR(Turned(w.Heading()), c.turned, 1e-3);
    EXPECT_NEAR(w.Bank(), c.bank, 1e-3);
    EXPECT_NEAR(w.Pitch(), c.pitch, 1e-3);
    EXPECT_NEAR(w.plane->transform().eulerAngles().z, 0, 1e-3) << "the plane itself never rolls";
  }
}

TEST(PlaneFlight, GroundTurnChangesHeadingWithoutBank) {
  PlaneWorld w;
  AddGround(w.engine, 490);  // 10 below the plane
  Cruise(w, 5);
  VirtualInput::SetAxis("Horizontal", 1);
  w.Step(10);
  EXPECT_TRUE(w.controller->grounded());
  EXPECT_NEAR(Turned(w.Heading()), 10, 1e-2);
  EXPECT_NEAR(w.Bank(), 0, 1e-4);
}

TEST(PlaneFlight, HeldTurnBanksInStepsUpToTheLimit) {
  for (float h : {1.0f, -1.0f}) {
    SCOPED_TRACE(h);
    PlaneWorld w;
    Cruise(w, 15);
    const float sign = h > 0 ? -1.0f : 1.0f;
    VirtualInput::SetAxis("Horizontal", h);
    float last = 0;
    int bankSteps = 0;
    for (int i = 0; i < 12; ++i) {
      w.Step(1);
      const float bank = w.Bank();
      if (std::fabs(bank - last) > 1e-3f) {
        EXPECT_NEAR(bank - last, sign * 5, 1e-3) << "step " << i;
        ++bankSteps;
      }
      last = bank;
    }
    EXPECT_GE(bankSteps, 6);
    EXPECT_LE(bankSteps, 7);
    EXPECT_GE(std::fabs(last), 30 - 1e-3);
    EXPECT_LT(std::fabs(last), 35);
  }
}

TEST(PlaneFlight, HeldPitchStopsAtFiftyBothWays) {
  for (float v : {1.0f, -1.0f}) {
    SCOPED_TRACE(v);
    PlaneWorld w;
    Cruise(w, 15);
    VirtualInput::SetAxis("Vertical", v);
    w.Step(1);
    EXPECT_NEAR(w.Pitch(), v, 1e-3) << "one degree per step";
    w.Step(70);
    const float pitch = w.Pitch() * v;  // nose-down positive for both cases
    EXPECT_GE(pitch, 50 - 1e-3);
    EXPECT_LT(pitch, 51);
    w.Step(5);
    EXPECT_NEAR(w.Pitch() * v, pitch, 1e-3) << "no step past the limit";
  }
}

TEST(PlaneFlight, ThrottleGravityAndFalling) {
  struct Case {
    const char* name;
    float throttle;
    bool ground;
    bool gravity;
    bool falls;
  };
  const Case cases[] = {
      {"throttle 0 near the ground rests", 0, true, false, false},
      {"throttle 0.04 near the ground rests", 0.04f, true, false, false},
      {"throttle 0.04 high up falls", 0.04f, false, true, true},
      {"throttle 0.05 high up keeps gravity off", 0.05f, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneWorld w;
    if (c.ground) AddGround(w.engine, 490);
    w.Begin();
    w.controller->moveSpeed = 0;
    w.gm->forwardInput = c.throttle;
    // Dead band: once above takeOffSpeed the stick neither pitches nor levels,
    // so only the falling step moves the nose.
    VirtualInput::SetAxis("Vertical", 0.5f);
    w.Seconds(2.0);
    EXPECT_EQ(w.body->useGravity, c.gravity);
    const float vy = w.body->velocity().y;
    if (c.falls) {
      EXPECT_LT(vy, -30) << "gravity plus the extra pull of 10";
      EXPECT_GE(w.Pitch(), 50 - 1e-3);
      EXPECT_LT(w.Pitch(), 51);
    } else {
      EXPECT_NEAR(vy, 0, 1e-3);
      EXPECT_NEAR(w.Pitch(), 0, 1e-3);
    }
  }
}

// With the stick centred the levelling of every physics step (a tenth of the
// pitch at 50 steps a second) works against the nose-down step of every frame
// (60 a second): the nose settles near 12 degrees instead of reaching 50.
TEST(PlaneFlight, FallingWithTheStickCentredIsHeldBackByTheLevelling) {
  PlaneWorld w;
  w.Begin();
  w.gm->forwardInput = 0.04f;
  VirtualInput::SetAxis("Vertical", 0);
  w.Seconds(3.0);
  EXPECT_TRUE(w.body->useGravity);
  EXPECT_LT(w.body->velocity().y, -30);
  EXPECT_GT(w.Pitch(), 8);
  EXPECT_LT(w.Pitch(), 16);
}

TEST(PlaneFlight, ThrustFollowsTheThrottleAndZeroGivesNone) {
  for (float throttle : {0.0f, 0.5f}) {
    SCOPED_TRACE(throttle);
    PlaneWorld w;
    AddGround(w.engine, 490);
    w.Begin();
    w.controller->moveSpeed = 500;
    w.gm->forwardInput = throttle;
    w.Step(50);  // one second; the throttle is read from the frame after it is set
    // 500 x throttle x step time, per step of 0.02 s: 10 x throttle per second.
    EXPECT_NEAR(w.body->velocity().z, 10 * throttle, 0.15);
    EXPECT_NEAR(w.body->velocity().y, 0, 1e-4);
  }
}

TEST(PlaneFlight, FrozenGameNeitherPitchesNorStoresPull) {
  PlaneWorld w;
  w.Begin();
  w.gm->forwardInput = 0.04f;
  VirtualInput::SetAxis("Vertical", 0.5f);
  w.Frames(10);
  w.engine.SetTimeScale(0);
  w.Frames(2);
  const float pitch = w.Pitch();
  const Vector3 velocity = w.body->velocity();
  const Vector3 position = w.plane->transform().position();
  w.Frames(120);
  EXPECT_NEAR(w.Pitch(), pitch, 1e-4);
  EXPECT_EQ(w.body->velocity(), velocity);
  EXPECT_EQ(w.plane->transform().position(), position);
  w.engine.SetTimeScale(1);
  w.Step(1);
  EXPECT_LT((w.body->velocity() - velocity).magnitude(), 1.0f) << "no pile of stored pull on resume";
  EXPECT_TRUE(w.body->velocity().isFinite());
}

TEST(PlaneHealth, TakesOverTheOnFootBar) {
  PlaneWorld w(1, 0, 40);
  w.Begin();
  EXPECT_FLOAT_EQ(w.controller->planeHealth, 40);
  w.controller->ReducePlayerHealth(15);
  EXPECT_FLOAT_EQ(w.controller->planeHealth, 25);
  EXPECT_FLOAT_EQ(w.healthBar->value, 25);
  EXPECT_TRUE(w.outcomes.empty());
}

TEST(PlaneHealth, FatalHitsReportOneLossAfterThreeSeconds) {
  struct Case {
    const char* name;
    float sliderMin;
    float sliderAfter;
  };
  const Case cases[] = {{"slider down to -100 shows -5", -100, -5}, {"slider from 0 shows 0", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneWorld w(1, 0, 10);
    w.healthBar->minValue = c.sliderMin;
    w.Begin();
    ASSERT_FLOAT_EQ(w.controller->planeHealth, 10);
    w.controller->ReducePlayerHealth(15);
    EXPECT_FLOAT_EQ(w.healthBar->value, c.sliderAfter);
    EXPECT_FLOAT_EQ(w.controller->planeHealth, 0);
    EXPECT_TRUE(w.gm->gameOver);
    EXPECT_FALSE(w.controller->enabled()) << "flight handling stops";
    w.controller->ReducePlayerHealth(20);  // a second fatal hit
    EXPECT_FLOAT_EQ(w.controller->planeHealth, -20);
    w.Seconds(2.9);
    EXPECT_TRUE(w.outcomes.empty());
    w.Seconds(0.2);
    ASSERT_EQ(w.outcomes.size(), 1u);
    EXPECT_FALSE(w.outcomes[0]);
    EXPECT_EQ(w.gm->lossCause, LossCause::ShotDown);
    w.Seconds(4);
    EXPECT_EQ(w.outcomes.size(), 1u) << "one loss for two fatal hits";
  }
}

}  // namespace aircrafttest
