// Engine sounds of the car and the tank from the body's speed: the car's
// idle switch at exactly 2 and its driving pitch, the tank's straight line
// through its two anchors, unclamped beyond them.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/CarSound.h"
#include "vehicles/TankSound.h"

namespace {

using namespace eng;
using namespace game;

// Runs a vehicle's sound component for one engine step at a chosen body speed, then reads back the
// audio source's pitch and mute. SoundWorld holds the engine, body and source; each test adds the
// sound component and sets its rb before calling At, whose step lets it react. Gravity is off so
// that falling adds nothing to the speed.
struct SoundWorld {
  SoundWorld() {
    GameObject& v = engine.CreateObject("Vehicle");
    body = &v.AddComponent<Rigidbody>();
    body->useGravity = false;
    source = &v.AddComponent<AudioSource>();
    source->loop = true;
  }
  void At(float speed) {
    body->SetVelocity({0, 0, speed});
    engine.Step(1.0 / 60);
  }
  Engine engine;
  Rigidbody* body = nullptr;
  AudioSource* source = nullptr;
};

// The driving pitches lie on 1 + 0.03 * speed: 2.5 gives 1.075 and 40 gives 2.2. The idle cases
// expect the source's starting pitch of 1, which a new world per case guarantees.
TEST(CarSound, IdleAtOrBelowTwoDrivingAbove) {
  struct Case {
    float speed;
    bool idle;
    float pitch;  // driving pitch; idle keeps the previous one
  };
  for (const Case c : {Case{0, true, 1.0f}, Case{2, true, 1.0f}, Case{2.5f, false, 1.075f}, Case{20, false, 1.6f},
                       Case{40, false, 2.2f}}) {
    SCOPED_TRACE(c.speed);
    SoundWorld w;
    GameObject& idle = w.engine.CreateObject("Idle");
    CarSound& s = w.body->gameObject().AddComponent<CarSound>();
    s.rb = *w.body;
    s.idleAudio = idle;
    // Both outputs start opposite to the expected state, so a component that changed nothing would
    // fail.
    idle.SetActive(!c.idle);
    w.source->mute = !c.idle;
    w.At(c.speed);
    EXPECT_EQ(idle.activeSelf(), c.idle);
    EXPECT_EQ(w.source->mute, c.idle);
    EXPECT_NEAR(w.source->pitch, c.pitch, 1e-5f);
  }
}

TEST(CarSound, IdleLeavesTheDrivingPitch) {
  SoundWorld w;
  GameObject& idle = w.engine.CreateObject("Idle");
  CarSound& s = w.body->gameObject().AddComponent<CarSound>();
  s.rb = *w.body;
  s.idleAudio = idle;
  w.At(20);
  // The 1.6 from speed 20 must survive this step; recomputing at 1 would give 1.03.
  w.At(1);
  EXPECT_TRUE(idle.activeSelf());
  EXPECT_NEAR(w.source->pitch, 1.6f, 1e-5f);
}

TEST(TankSound, StraightLineThroughTheAnchors) {
  struct Case {
    float speed, pitch;
  };
  // The slope is (1.6 - 0.8) / (10 - 2) = 0.1 per unit of speed, so 0 gives 0.6 and 14 gives 2.0.
  for (const Case c : {Case{2, 0.8f}, Case{10, 1.6f}, Case{6, 1.2f}, Case{0, 0.6f}, Case{14, 2.0f}}) {
    SCOPED_TRACE(c.speed);
    SoundWorld w;
    TankSound& s = w.body->gameObject().AddComponent<TankSound>();
    s.rb = *w.body;
    s.minPitch = 0.8f;
    s.maxPitch = 1.6f;
    s.minVelocity = 2;
    s.maxVelocity = 10;
    w.At(c.speed);
    if (c.speed == 2 || c.speed == 10) {
      EXPECT_EQ(w.source->pitch, c.pitch) << "anchors are exact";
    } else {
      EXPECT_NEAR(w.source->pitch, c.pitch, 1e-5f);
    }
    EXPECT_FALSE(w.source->mute);
  }
}

}  // namespace
