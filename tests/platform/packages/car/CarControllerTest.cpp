// The car package driven headless on a flat ground: pedals, steering, brakes,
// top speed and staying upright, which car takes input, and the follow
// camera re-reading its car.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace {

using namespace eng;

// Step length handed to the engine throughout these tests, so Seconds(1.0) comes to about 60
// steps.
constexpr double kFrame = 1.0 / 60.0;

// A fresh engine with ground, one car and a camera following it. The virtual controls are static
// and outlive the engine, so they are reset on both construction and destruction; otherwise a
// throttle held at the end of one test would drive the next one's car. The raw pointers refer to
// objects created in the engine member.
struct CarWorld {
  CarWorld() {
    VirtualInput::ResetAll();
    // Tiles rather than one huge box: wheel rays against a box hundreds of
    // metres wide lose precision and the car starts to hop.
    for (int i = 0; i < 4; ++i) {
      GameObject& ground = engine.CreateObject("Ground" + std::to_string(i));
      // Centres at z = -100, 100, 300 and 500 with 200-long tiles give unbroken ground from -200
      // to 600. A box 1 high centred at y = -0.5 puts the surface at y = 0.
      ground.transform().SetPosition({0, -0.5f, -100.0f + 200.0f * static_cast<float>(i)});
      ground.AddComponent<BoxCollider>().size = {200, 1, 200};
    }
    car = &BuildCar("Car", {0, 0.25f, 0});
    camObject = &engine.CreateObject("Camera");
    camObject->transform().SetPosition({0, 3, -7});
    cam = &camObject->AddComponent<CarCamera>();
    // Both calls are needed: SetCar alone does not move the camera over to a car, ResetCar makes
    // it take effect. A car the camera does not follow ignores the controls, so without this pair
    // the driving tests would stand still.
    cam->SetCar(&car->transform());
    cam->ResetCar();
  }
  ~CarWorld() { VirtualInput::ResetAll(); }

  // Builds a drivable car facing +z. The body box is 0.7 high and centred at 0.75, so its
  // underside is 0.4 above the car's origin and the wheels, not the body, meet the ground.
  GameObject& BuildCar(const std::string& name, Vector3 at) {
    GameObject& c = engine.CreateObject(name);
    c.transform().SetPosition(at);
    Rigidbody& rb = c.AddComponent<Rigidbody>();
    rb.mass = 1200;
    rb.angularDrag = 0.5f;
    BoxCollider& box = c.AddComponent<BoxCollider>();
    box.size = {1.8f, 0.7f, 4.0f};
    box.center = {0, 0.75f, 0};
    CarController& cc = c.AddComponent<CarController>();
    // Order matters: front left, front right, rear left, rear right. Tests rely on it when they
    // expect wheels[0] to steer and wheels[2] to stay straight.
    const Vector3 spots[] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      GameObject& w = engine.CreateObject(name + "Wheel" + std::to_string(i), &c.transform());
      w.transform().SetLocalPosition(spots[i]);
      WheelCollider& wc = w.AddComponent<WheelCollider>();
      wc.radius = 0.35f;
      wc.suspensionDistance = 0.25f;
      cc.wheels.emplace_back(wc);
      GameObject& model = engine.CreateObject(name + "Tyre" + std::to_string(i), &c.transform());
      // Wheels and models are paired by index, so both lists must grow together. The model hangs
      // from the car, not from its wheel, and the controller has to place it.
      cc.wheelModels.emplace_back(model.transform());
    }
    return c;
  }

  CarController& controller() const { return car->GetComponent<CarController>().Checked(); }
  float speed() const { return controller().forwardSpeed(); }
  void Seconds(double s) {
    // The small slack absorbs rounding, so 60 steps summing to just under 1.0 do not cause a 61st.
    // The loop waits on game time, so with a time scale of 0 it would not end.
    const double end = engine.time() + s - 1e-9;
    while (engine.time() < end) engine.Step(kFrame);
  }
  static void Hold(const char* button, bool down) {
    down ? VirtualInput::SetButtonDown(button) : VirtualInput::SetButtonUp(button);
  }

  Engine engine;
  GameObject* car = nullptr;
  GameObject* camObject = nullptr;
  CarCamera* cam = nullptr;
};

TEST(CarController, GasFromRestReachesDrivingSpeedAndStaysUpright) {
  CarWorld w;
  w.Seconds(1.0);  // settle on the suspension
  ASSERT_LT(std::fabs(w.speed()), 0.3f);
  CarWorld::Hold("Throttle", true);
  w.Seconds(3.0);
  EXPECT_GT(w.speed(), 8.0f);
  EXPECT_LT(w.speed(), 30.0f);
  // The y part of the up vector is the cosine of the tilt: 0.95 allows about 18 degrees.
  EXPECT_GT(w.car->transform().up().y, 0.95f);
  // Straight on: no drift sideways.
  EXPECT_LT(std::fabs(w.car->transform().position().x), 0.5f);
}

TEST(CarController, SteeringTurnsTowardTheHeldSideAndEasesIn) {
  struct Case {
    const char* button;
    const char* axis;  // or steer by the axis alone
    // Multiplying by the sign lets one "greater than" check serve both sides: a left turn with x =
    // -0.5 becomes -0.5 * -1 = 0.5.
    float sign;        // +1 right (clockwise seen from above)
  };
  for (const Case c : {Case{"SteerRight", nullptr, 1}, Case{"SteerLeft", nullptr, -1}, Case{nullptr, "Horizontal", 1}}) {
    SCOPED_TRACE(c.button ? c.button : c.axis);
    CarWorld w;
    w.Seconds(0.5);
    CarWorld::Hold("Throttle", true);
    w.Seconds(1.5);
    if (c.button) CarWorld::Hold(c.button, true);
    if (c.axis) VirtualInput::SetAxis(c.axis, c.sign);
    w.engine.Step(kFrame);
    w.engine.Step(kFrame);
    // Sampled two frames after the input starts, while the angle is still building up. It must
    // have left zero, yet be below half of full lock.
    const float firstStep = w.controller().currentSteerAngle();
    EXPECT_NE(firstStep, 0.0f);
    EXPECT_LT(std::fabs(firstStep), w.controller().maxSteerAngle * 0.5f) << "steering jumps to full lock";
    w.Seconds(1.5);
    const Vector3 f = w.car->transform().forward();
    EXPECT_GT(f.x * c.sign, 0.3f) << "heading " << f.ToString();
    EXPECT_GT(w.car->transform().position().x * c.sign, 1.0f);
    EXPECT_GT(w.car->transform().up().y, 0.95f);
  }
}

TEST(CarController, BrakeStopsThenReverses) {
  CarWorld w;
  w.Seconds(0.5);
  CarWorld::Hold("Throttle", true);
  w.Seconds(2.0);
  const float cruising = w.speed();
  ASSERT_GT(cruising, 5.0f);
  // Gas is released first so that the loss of speed comes from the brake, not from two pedals
  // working against each other.
  CarWorld::Hold("Throttle", false);
  CarWorld::Hold("Reverse", true);
  w.Seconds(0.5);
  EXPECT_LT(w.speed(), cruising - 3.0f);
  w.Seconds(4.0);
  EXPECT_LT(w.speed(), -1.0f) << "held brake at a standstill backs the car up";
  // Reversing gives negative speeds, so the limit is a lower bound: a reverse top speed of 10
  // would allow down to -11.
  EXPECT_GE(w.speed(), -w.controller().reverseTopSpeed - 1.0f);
}

TEST(CarController, TopSpeedHolds) {
  CarWorld w;
  CarWorld::Hold("Throttle", true);
  // Ten seconds fit on the 600 units of ground ahead as long as the average speed stays under 60.
  w.Seconds(10.0);
  EXPECT_LT(w.speed(), w.controller().topSpeed + 1.0f);
  EXPECT_GT(w.speed(), w.controller().topSpeed * 0.7f);
  EXPECT_GT(w.car->transform().up().y, 0.95f);
}

TEST(CarController, OnlyTheFollowedCarTakesInput) {
  CarWorld w;
  GameObject& parked = w.BuildCar("Parked", {10, 0.25f, 0});
  w.Seconds(0.5);
  CarWorld::Hold("Throttle", true);
  w.Seconds(1.5);
  EXPECT_GT(w.speed(), 3.0f);
  EXPECT_LT(std::fabs(parked.GetComponent<CarController>()->forwardSpeed()), 0.3f);
  // Switching the camera off (the player left the car) lets it roll out.
  w.cam->SetEnabled(false);
  // The throttle is still held from here on, so a gas input of 0 shows that the controller ignores
  // the button.
  const float before = w.speed();
  w.Seconds(1.0);
  EXPECT_LT(w.speed(), before);
  EXPECT_EQ(w.controller().gasInput(), 0.0f);
}

TEST(CarController, WheelModelsSitAtTheWheelPoses) {
  CarWorld w;
  CarWorld::Hold("Throttle", true);
  // Driving and steering together makes the wheels roll and turn, so models left in their starting
  // pose would not match.
  CarWorld::Hold("SteerRight", true);
  w.Seconds(1.0);
  const CarController& cc = w.controller();
  for (size_t i = 0; i < cc.wheels.size(); ++i) {
    Vector3 pos;
    Quaternion rot;
    cc.wheels[i]->GetWorldPose(pos, rot);
    EXPECT_LT(Vector3::Distance(cc.wheelModels[i]->position(), pos), 1e-3f) << i;
    EXPECT_LT(Quaternion::Angle(cc.wheelModels[i]->rotation(), rot), 0.1f) << i;
  }
  // The steered pair is turned relative to the body, the rear pair is not.
  EXPECT_GT(cc.wheels[0]->steerAngle, 1.0f);
  EXPECT_EQ(cc.wheels[2]->steerAngle, 0.0f);
}

// A parked car's wheels do not move, so their models are left alone; one
// that other code moves must still be put back on the next frame.
TEST(CarController, ParkedCarPutsBackAWheelModelMovedByOtherCode) {
  CarWorld w;
  w.Seconds(2.0);
  const CarController& cc = w.controller();
  Transform& tyre = *cc.wheelModels[1];
  tyre.SetLocalPosition(tyre.localPosition() + Vector3{0, 2, 0});
  tyre.SetLocalRotation(Quaternion::Euler(0, 90, 0));
  // A single step must undo both the 2-unit lift and the quarter turn.
  w.engine.Step(kFrame);
  Vector3 pos;
  Quaternion rot;
  cc.wheels[1]->GetWorldPose(pos, rot);
  EXPECT_LT(Vector3::Distance(tyre.position(), pos), 1e-3f);
  EXPECT_LT(Quaternion::Angle(tyre.rotation(), rot), 0.1f);
}

TEST(CarCamera, SettlesBehindAndAboveAndRereadsItsCarWhenTold) {
  CarWorld w;
  GameObject& other = w.BuildCar("Other", {20, 0.25f, 0});
  other.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  w.Seconds(3.0);
  // No pedal is pressed in this test, so the first car stays parked and camPos remains a valid
  // reference for the check after SetCar.
  const Vector3 carPos = w.car->transform().position();
  const Vector3 camPos = w.camObject->transform().position();
  EXPECT_NEAR(camPos.z, carPos.z - w.cam->distance, 0.3f);
  EXPECT_NEAR(camPos.y, carPos.y + w.cam->height, 0.3f);
  EXPECT_GT(w.camObject->transform().forward().z, 0.9f);

  w.cam->SetCar(&other.transform());
  w.Seconds(0.5);
  EXPECT_LT(Vector3::Distance(w.camObject->transform().position(), camPos), 0.1f) << "moved before ResetCar";
  w.cam->ResetCar();
  w.Seconds(3.0);
  // The other car faces +x, so the camera sits on its -x side.
  const Vector3 o = other.transform().position();
  EXPECT_NEAR(w.camObject->transform().position().x, o.x - w.cam->distance, 0.3f);
  EXPECT_TRUE(CarCamera::IsFollowed(other.transform()));
  EXPECT_FALSE(CarCamera::IsFollowed(w.car->transform()));
}

// ResetCar without a prior SetCar must be harmless. The position is compared exactly, since even a
// slight drift would mean the camera was moved without a car to follow.
TEST(CarCamera, NoCarLeavesTheCameraStill) {
  Engine engine;
  GameObject& o = engine.CreateObject("Camera");
  o.transform().SetPosition({1, 2, 3});
  o.AddComponent<CarCamera>().ResetCar();
  for (int i = 0; i < 30; ++i) engine.Step(kFrame);
  EXPECT_EQ(o.transform().position(), Vector3(1, 2, 3));
}

}  // namespace
