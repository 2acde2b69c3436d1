// Tank driving and firing: the button combinations give each wheel's torque
// and steer and the body's drag; the missile cooldown, one shot per press,
// the launch impulse from the tank's own speed, and the camera shake.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/ShakeObject.h"
#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "vehicles/TankController.h"

namespace {

using namespace eng;
using namespace game;

struct TankWorld {
  TankWorld() {
    VirtualInput::ResetAll();
    GameObject& camObject = engine.CreateObject("Main Camera");
    shake = &camObject.AddComponent<ShakeObject>();
    shake->SetEnabled(false);  // keep the requested values readable
    tankObject = &engine.CreateObject("Tank");
    body = &tankObject->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->mass = 5000;
    tank = &tankObject->AddComponent<TankController>();
    for (int i = 0; i < 4; ++i) {
      GameObject& w = engine.CreateObject("Wheel" + std::to_string(i), &tankObject->transform());
      w.transform().SetLocalPosition({i % 2 ? 1.2f : -1.2f, 0, i < 2 ? 1.5f : -1.5f});
      tank->tankWheels.emplace_back(w.AddComponent<WheelCollider>());
    }
    GameObject& spawn = engine.CreateObject("MissileSpawn", &tankObject->transform());
    spawn.transform().SetLocalPosition({0, 1.5f, 3});
    tank->missleSpawnPoint = spawn.transform();
    tank->mainCam = camObject.transform();
    GameObject& missile = engine.CreateTemplate("Missile");
    missile.AddComponent<Rigidbody>().useGravity = false;
    tank->missile = missile;
  }
  ~TankWorld() { VirtualInput::ResetAll(); }

  WheelCollider& wheel(size_t i) const { return tank->tankWheels[i].Checked(); }
  int missiles() const {
    int n = 0;
    for (GameObject* r : engine.roots())
      if (r->name().rfind("Missile", 0) == 0) ++n;
    return n;
  }
  // Frames of exactly `dt` so game time lands on exact values.
  void Advance(double seconds, double dt = 0.25) {
    const double end = engine.time() + seconds - 1e-9;
    while (engine.time() < end) engine.Step(dt);
  }
  // A press in the frame that ends at game time `t` (a multiple of 0.25),
  // released the frame after.
  void PressAt(double t) {
    Advance(t - 0.25 - engine.time());
    VirtualInput::SetButtonDown("FireMissile");
    engine.Step(0.25);
    VirtualInput::SetButtonUp("FireMissile");
    engine.Step(0.25);
  }
  void PressFire() {
    VirtualInput::SetButtonDown("FireMissile");
    engine.Step(1.0 / 60);
  }

  Engine engine;
  GameObject* tankObject = nullptr;
  Rigidbody* body = nullptr;
  TankController* tank = nullptr;
  ShakeObject* shake = nullptr;
};

TEST(TankController, ButtonCombinationsSetTorqueSteerAndDrag) {
  struct Case {
    bool throttle, reverse, right, left;
    float torque, steer, drag;
  };
  const Case cases[] = {
      {false, false, false, false, 0, 0, 1},   {true, false, false, false, 500, 0, 0.1f},
      {false, true, false, false, -500, 0, 1}, {true, true, false, false, 500, 0, 0.1f},
      {false, false, true, false, 0, 50, 1},   {false, false, false, true, 0, -50, 1},
      {false, false, true, true, 0, 50, 1},    {true, false, false, true, 500, -50, 0.1f},
      {false, true, true, false, -500, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "throttle " << c.throttle << " reverse " << c.reverse << " right " << c.right
                                    << " left " << c.left);
    TankWorld w;
    w.body->drag = 0.5f;  // neither value, so each case must set it
    for (auto [name, on] : {std::pair{"Throttle", c.throttle}, std::pair{"Reverse", c.reverse},
                            std::pair{"SteerRight", c.right}, std::pair{"SteerLeft", c.left}})
      if (on) VirtualInput::SetButtonDown(name);
    w.Advance(0.1, 1.0 / 60);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(w.wheel(i).motorTorque, c.torque) << "wheel " << i;
    EXPECT_EQ(w.wheel(0).steerAngle, c.steer);
    EXPECT_EQ(w.wheel(1).steerAngle, c.steer);
    EXPECT_EQ(w.wheel(2).steerAngle, 0.0f);
    EXPECT_EQ(w.wheel(3).steerAngle, 0.0f);
    EXPECT_FLOAT_EQ(w.body->drag, c.drag);
    EXPECT_EQ(w.wheel(0).brakeTorque, 0.0f) << "the tank never brakes";
  }
}

TEST(TankController, FireGateNeedsAFreshPressAndMoreThanTwiceTheRate) {
  TankWorld w;
  w.PressAt(2.0);  // not past the first mark 0 + missileRate
  EXPECT_EQ(w.missiles(), 0);
  w.Advance(2.25 - w.engine.time());
  VirtualInput::SetButtonDown("FireMissile");
  w.engine.Step(0.25);
  ASSERT_DOUBLE_EQ(w.engine.time(), 2.5);
  EXPECT_EQ(w.missiles(), 1);
  EXPECT_FLOAT_EQ(w.tank->fireMark(), 2.5f + 2.0f);
  EXPECT_FLOAT_EQ(w.shake->shakeTimer, 0.2f);
  EXPECT_FLOAT_EQ(w.shake->shakeAmount, 0.15f);
  w.Advance(5.0);
  EXPECT_EQ(w.missiles(), 1) << "holding the button fires once";
  VirtualInput::SetButtonUp("FireMissile");
  w.engine.Step(0.25);
  // Fresh presses: at 8 the cooldown (mark 4.5 + rate) is long over.
  w.PressAt(8.0);
  EXPECT_EQ(w.missiles(), 2);
  // Next mark 10: a press at 11 is within the cooldown, one exactly at
  // mark + rate (12) is dropped too, the frame after goes through.
  w.PressAt(11.0);
  w.PressAt(12.0);
  EXPECT_EQ(w.missiles(), 2);
  w.PressAt(12.25);
  EXPECT_EQ(w.missiles(), 3);
  EXPECT_EQ(w.tank->lastMissile(), w.engine.roots().back());
}

TEST(TankController, LaunchImpulseComesFromTheTanksSpeed) {
  struct Case {
    float tankSpeed, adjustment;
  };
  for (const Case c : {Case{0, 1}, Case{12, 1}, Case{12, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.tankSpeed << " adjustment " << c.adjustment);
    TankWorld w;
    w.tank->missileSpeedAdjustment = c.adjustment;
    w.tankObject->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    w.body->drag = 0;
    w.Advance(2.5);
    w.body->SetVelocity({c.tankSpeed, 0, 0});
    w.PressFire();
    const float speedAtShot = w.body->velocity().magnitude();
    ASSERT_EQ(w.missiles(), 1);
    w.engine.Step(1.0 / 60);
    const Rigidbody& m = w.tank->lastMissile()->GetComponent<Rigidbody>().Checked();
    const Vector3 expected = w.tank->lastMissile()->transform().forward() * (speedAtShot * c.adjustment);
    EXPECT_LT(Vector3::Distance(m.velocity(), expected), 0.05f) << m.velocity().ToString();
    EXPECT_LT(Vector3::Distance(w.tank->lastMissile()->transform().position(),
                                w.tank->missleSpawnPoint->position()),
              1.0f);
  }
}

// A tank placed from a template has no camera reference of its own: it
// shakes the gameplay camera (tag "MainCamera"), even when a chase camera
// with a higher depth is drawn over it.
TEST(TankController, UnsetMainCamShakesTheTaggedGameplayCamera) {
  TankWorld w;
  GameObject& gameplayCam = w.shake->gameObject();
  gameplayCam.SetTag("MainCamera");
  gameplayCam.AddComponent<Camera>().depth = 0;
  GameObject& chase = w.engine.CreateObject("ChaseCam");
  chase.AddComponent<Camera>().depth = 5;
  ShakeObject& chaseShake = chase.AddComponent<ShakeObject>();
  chaseShake.SetEnabled(false);
  w.tank->mainCam = Ref<Transform>();
  w.tankObject->SetActive(false);
  w.tankObject->SetActive(true);
  ASSERT_EQ(w.tank->mainCam.get(), &gameplayCam.transform());
  w.Advance(2.5);
  w.PressFire();
  ASSERT_EQ(w.missiles(), 1);
  EXPECT_FLOAT_EQ(w.shake->shakeTimer, 0.2f);
  EXPECT_FLOAT_EQ(chaseShake.shakeTimer, 0.0f);

  // A camera set in the scene is kept.
  w.tank->mainCam = chase.transform();
  w.tankObject->SetActive(false);
  w.tankObject->SetActive(true);
  EXPECT_EQ(w.tank->mainCam.get(), &chase.transform());
}

}  // namespace
