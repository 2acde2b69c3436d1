// The Car and Tank templates as a level places them: the car drives on its
// own wheel colliders with its wheels drawn where they are, the exit point
// is its first child, its sounds follow its speed; the tank rolls forward on
// "Throttle".
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/SceneLoader.h"
#include "vehicles/TankController.h"

namespace {

using namespace eng;
using namespace game;

// Loads a car and a tank from a scene file, lets them settle for a second, then holds the throttle
// for three and checks how they moved. DriveScene owns the engine and looks both vehicles up by
// path, so a test checks the load result before using them. Button state is shared beyond one
// engine, which is why it is cleared both before loading and on destruction.
struct DriveScene {
  DriveScene() {
    VirtualInput::ResetAll();
    Log::SetEcho(false);
    result = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/vehicles/drive.json");
    car = engine.FindByPath("Car");
    tank = engine.FindByPath("Tank");
  }
  ~DriveScene() { VirtualInput::ResetAll(); }
  void Seconds(double s) {
    // The small margin keeps rounding in the summed frame times from adding an extra step.
    const double end = engine.time() + s - 1e-9;
    while (engine.time() < end) engine.Step(1.0 / 60);
  }
  Engine engine;
  SceneLoadResult result;
  GameObject* car = nullptr;
  GameObject* tank = nullptr;
};

TEST(VehicleTemplates, CarDrivesOnItsWheelsWithItsSoundsAndExitPoint) {
  DriveScene s;
  ASSERT_TRUE(s.result.ok) << s.result.error;
  ASSERT_TRUE(s.car && s.tank);
  EXPECT_EQ(s.car->tag(), "Player");
  // Looked up by index, so reordering the template's children breaks this even if the name stays.
  EXPECT_EQ(s.car->transform().GetChild(0).gameObject().name(), "ExitPoint");
  const CarController& cc = s.car->GetComponent<CarController>().Checked();
  ASSERT_EQ(cc.wheels.size(), 4u);
  s.Seconds(1.0);
  GameObject& idle = s.car->transform().Find("IdleSound")->gameObject();
  EXPECT_TRUE(idle.activeSelf()) << "standing car idles";
  EXPECT_TRUE(s.car->transform().Find("EngineSound")->gameObject().GetComponent<AudioSource>()->mute);

  // Never released here: the button stays down through the whole drive, until the scene's
  // destructor resets it.
  VirtualInput::SetButtonDown("Throttle");
  s.Seconds(3.0);
  const float speed = cc.forwardSpeed();
  EXPECT_GT(speed, 8.0f);
  EXPECT_LT(speed, 30.0f);
  // An up.y above 0.95 allows a tilt of about 18 degrees at most.
  EXPECT_GT(s.car->transform().up().y, 0.95f);
  EXPECT_FALSE(idle.activeSelf());
  const AudioSource& engineSound = s.car->transform().Find("EngineSound")->gameObject().GetComponent<AudioSource>().Checked();
  EXPECT_FALSE(engineSound.mute);
  // 1.06 is what 1 + 0.03 * speed gives at the idle limit of 2, so a driving car must be above it.
  EXPECT_GT(engineSound.pitch, 1.06f);
  for (size_t i = 0; i < 4; ++i) {
    Vector3 pos;
    Quaternion rot;
    cc.wheels[i]->GetWorldPose(pos, rot);
    EXPECT_TRUE(cc.wheels[i]->isGrounded()) << i;
    // Colliders and models pair up by index; a model left at its starting place would fail once
    // the car has moved.
    EXPECT_LT(Vector3::Distance(cc.wheelModels[i]->position(), pos), 1e-3f) << i;
  }
}

TEST(VehicleTemplates, TankRollsForwardOnThrottle) {
  DriveScene s;
  ASSERT_TRUE(s.result.ok) << s.result.error;
  s.Seconds(1.0);
  // Taken after the settling second, so movement from the initial drop is not counted as driving.
  const Vector3 start = s.tank->transform().position();
  VirtualInput::SetButtonDown("Throttle");
  s.Seconds(3.0);
  const Vector3 moved = s.tank->transform().position() - start;
  // Measured along world z, so the check relies on the scene placing the tank facing that way.
  EXPECT_GT(moved.z, 2.0f) << moved.ToString();
  EXPECT_GT(s.tank->transform().up().y, 0.95f);
}

}  // namespace
