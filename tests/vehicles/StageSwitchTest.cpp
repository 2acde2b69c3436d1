// Every vehicle as a stage of one mission built in code: the on-foot player,
// then a car, a tank and a helicopter (each boarded and left through its own
// point) and a plane, all placed from the shipped templates on one ground.
// Boarding from inside a volume switches camera, controls and mini-map in
// that frame; from outside nothing happens; leaving restores the foot stage
// at the exit point; a parked vehicle answers no input at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vehicles/BoardingWorld.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLoader.h"
#include "vehicles/CameraSmoothFollow.h"
#include "vehicles/HeliController.h"
#include "vehicles/HeliSounds.h"
#include "vehicles/HeliWeapons.h"
#include "vehicles/TankController.h"

namespace {

using namespace vehicletest;

struct FleetWorld : BoardingWorld {
  FleetWorld() {
    result = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/vehicles/fleet.json");
    for (const char* name : {"Car", "Tank", "Helicopter", "Plane"}) {
      GameObject* v = engine.FindByPath(name);
      if (!v) continue;
      vehicles.push_back(v);
      Stage(*v);
    }
    Stage(*character, {100, 0, 0});  // where the landing would put the pilot
    car = &AddPoint<EnterLeaveCar>("CarDoor", Door("Car")).gameObject();
    tank = &AddPoint<EnterLeaveCar>("TankDoor", Door("Tank")).gameObject();
    heli = &AddPoint<EnterLeaveCar>("HeliDoor", Door("Helicopter")).gameObject();
    plane = &AddPoint<GetVehicle>("PlaneDoor", Door("Plane")).gameObject();
    Begin();
    Frames(2);
  }

  // Appends an existing object to the stage list, placed where it stands.
  void Stage(GameObject& stage, Vector3 at = {}) {
    StagesOf(level()).levelPlayer.emplace_back(stage);
    GameObject& pos = engine.CreateObject("Pos", &levels[static_cast<size_t>(level())]->transform().GetChild(1));
    pos.transform().SetPosition(&stage == character ? at : stage.transform().position());
    pos.transform().SetRotation(stage.transform().rotation());
  }
  // A door beside the vehicle: its exit point, on the ground.
  Vector3 Door(const char* vehicle) {
    GameObject& v = *engine.FindByPath(vehicle);
    Transform* exit = v.transform().Find("ExitPoint");
    Vector3 at = exit ? exit->position() : v.transform().position() + Vector3{-3, 0, 0};
    return {at.x, 0, at.z};
  }
  Vector3 DoorOf(GameObject& point) const { return point.transform().position(); }

  // Down this frame (what the shown get-in button feeds), up the next.
  void PressDown(const char* button) {
    VirtualInput::SetButtonDown(button);
    engine.Step(kFrame);
  }
  void Release(const char* button) {
    VirtualInput::SetButtonUp(button);
    Frames(2);
  }

  SceneLoadResult result;
  std::vector<GameObject*> vehicles;
  GameObject *car = nullptr, *tank = nullptr, *heli = nullptr, *plane = nullptr;
};

TEST(StageSwitch, BoardingEachFromItsVolumeSwitchesEverythingInThatFrameAndLeavingComesBack) {
  FleetWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  ASSERT_EQ(w.vehicles.size(), 4u);
  struct Case {
    const char* vehicle;
    GameObject* point;
    size_t group;
    bool (*cameraOn)(FleetWorld&);
    bool leaves;
  };
  const Case cases[] = {
      {"Car", w.car, 2, [](FleetWorld& f) { return f.carCam->enabled() && !f.smooth->enabled(); }, true},
      {"Tank", w.tank, 3, [](FleetWorld& f) { return f.followCam->enabled() && !f.carCam->enabled(); }, true},
      {"Helicopter", w.heli, 4,
       [](FleetWorld& f) {
         return f.followCam->enabled() && f.followCam->target->gameObject().name() == "HeliPivot";
       },
       true},
      {"Plane", w.plane, 1, [](FleetWorld& f) { return f.planeCam->enabled() && !f.followCam->enabled(); }, false},
  };
  int stage = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    GameObject& vehicle = *w.engine.FindByPath(c.vehicle);
    // From outside the volume the shared button may be up, but nothing boards.
    w.WalkTo(w.DoorOf(*c.point) + Vector3{0, 0, -12});
    w.getIn->SetActive(true);
    w.PressDown("GetInVehicle");
    EXPECT_EQ(w.gm->activePlayer.get(), w.character);
    w.Release("GetInVehicle");
    w.getIn->SetActive(false);

    w.WalkTo(w.DoorOf(*c.point));
    ASSERT_TRUE(w.getIn->activeSelf());
    w.PressDown("GetInVehicle");
    EXPECT_EQ(w.gm->activePlayer.get(), &vehicle);
    EXPECT_EQ(w.gm->activePlayerCount, ++stage);
    EXPECT_TRUE(c.cameraOn(w));
    for (size_t g = 0; g < 5; ++g) EXPECT_EQ(w.groups[g]->activeSelf(), g == c.group) << g;
    EXPECT_EQ(MiniMap::CurrentTarget(), &vehicle);
    EXPECT_FALSE(w.character->activeSelf());
    w.Release("GetInVehicle");
    w.Seconds(3);
    const float camera = Vector3::Distance(w.cam->transform().position(), vehicle.transform().position());
    EXPECT_LT(camera, 25.0f) << "the camera came along";
    EXPECT_GT(camera, 4.0f) << "behind the vehicle, not pulled into its own hull";
    if (!c.leaves) break;

    const Vector3 exit = vehicle.transform().Find("ExitPoint")->position();
    EXPECT_TRUE(w.getOut->activeSelf());
    w.PressDown("GetOutVehicle");
    EXPECT_EQ(w.gm->activePlayer.get(), w.character);
    EXPECT_LT(Vector3::Distance(w.character->transform().position(), exit), 0.01f);
    EXPECT_TRUE(w.smooth->enabled());
    EXPECT_FALSE(w.carCam->enabled() || w.followCam->enabled() || w.planeCam->enabled());
    EXPECT_TRUE(w.common->activeSelf());
    EXPECT_EQ(MiniMap::CurrentTarget(), w.character);
    EXPECT_EQ(w.gm->activePlayerCount, stage) << "leaving moves nothing on";
    w.Release("GetOutVehicle");
  }
  EXPECT_EQ(w.gm->objCount, 4) << "one objective per boarding";
}

// Every button and axis held and the plane's throttle up, with only the
// on-foot player running: no parked vehicle moves, fires or revs.
TEST(StageSwitch, ParkedVehiclesGivenEveryInputStayPut) {
  FleetWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  w.Seconds(1);  // settle on the ground
  std::vector<Vector3> before;
  for (GameObject* v : w.vehicles) before.push_back(v->transform().position());
  const auto& weapons = w.engine.FindByPath("Helicopter")->GetComponentInChildren<HeliWeapons>().Checked();
  const int bullets = weapons.Bullets, rockets = weapons.Rockets;
  for (const char* b : {"Throttle", "Reverse", "SteerLeft", "SteerRight", "FireMissile", "FireBullets"})
    VirtualInput::SetButtonDown(b);
  for (const char* a : {"Horizontal", "Vertical", "Up/Down"}) VirtualInput::SetAxis(a, 1);
  Input::SimulateKey(KeyCode::L, true);
  Input::SimulateAxis("Fire1", 1);
  Input::SimulateAxis("Fire2", 1);
  w.gm->PlaneForward(1);
  for (int i = 0; i < 5; ++i) {
    // A fresh press each second for the one-shot fire buttons.
    VirtualInput::SetButtonUp("FireMissile");
    w.Frames(1);
    VirtualInput::SetButtonDown("FireMissile");
    w.Seconds(1);
  }
  for (size_t i = 0; i < w.vehicles.size(); ++i)
    EXPECT_LT(Vector3::Distance(w.vehicles[i]->transform().position(), before[i]), 0.1f) << w.vehicles[i]->name();
  EXPECT_EQ(w.engine.FindByPath("Tank")->GetComponent<TankController>()->lastMissile(), nullptr);
  EXPECT_EQ(weapons.Bullets, bullets);
  EXPECT_EQ(weapons.Rockets, rockets);
  const auto& rotor = w.engine.FindByPath("Helicopter")->GetComponent<HeliController>().Checked();
  EXPECT_LT(rotor.GetEngineForceValue(), 0.05f) << "its engine wound down";
  Input::ResetAll();
}

// A parked helicopter's engine has force left from its creation and drains
// it for seconds: none of that may be heard before the pilot climbs in, and
// once boarded the note follows the engine.
TEST(StageSwitch, ParkedHelicopterIsSilentUntilBoarded) {
  FleetWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  GameObject& heli = *w.engine.FindByPath("Helicopter");
  AudioSource& engineNote = heli.GetComponentInChildren<HeliSounds>()->GetComponent<AudioSource>().Checked();
  EXPECT_EQ(engineNote.volume, 0) << "from the first frames on";
  w.Seconds(2);
  EXPECT_EQ(engineNote.volume, 0);
  w.gm->activePlayerCount = 2;  // the car and the tank done: the helicopter is the next stage
  w.WalkTo(w.DoorOf(*w.heli));
  ASSERT_TRUE(w.getIn->activeSelf());
  w.PressDown("GetInVehicle");
  ASSERT_EQ(w.gm->activePlayer.get(), &heli);
  w.Release("GetInVehicle");
  VirtualInput::SetAxis("Up/Down", 1);
  w.Seconds(1);
  const float force = heli.GetComponent<HeliController>()->GetEngineForceValue();
  EXPECT_GT(force, 0.1f);
  EXPECT_NEAR(engineNote.volume, std::min(force, 1.0f), 0.05f);
  VirtualInput::ResetAll();
}

// The plane flies on the health the player has when boarding it, not the
// health at the level's start.
TEST(StageSwitch, PlaneTakesOverTheHealthOfTheMomentOfBoarding) {
  FleetWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  auto& plane = w.engine.FindByPath("Plane")->GetComponent<PlaneController>().Checked();
  EXPECT_FLOAT_EQ(plane.planeHealth, 100);
  w.healthBar->SetValue(55);
  w.character->SetActive(false);  // straight to the plane: stages 1..3 are skipped
  w.gm->activePlayerCount = 3;
  w.gm->ChangeStage(StageMove::Next);
  ASSERT_EQ(w.gm->activePlayer.get(), &plane.gameObject());
  EXPECT_FLOAT_EQ(plane.planeHealth, 55);
}

}  // namespace
