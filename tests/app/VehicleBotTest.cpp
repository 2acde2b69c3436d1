// The bot's vehicle steps on a level built in code from the shipped scene: a
// tank and a helicopter placed from their templates beside the start, each
// with a door it is boarded and left through. The bot boards the tank,
// drives it to a point, fires, gets out, boards the helicopter, flies it to a
// point in the air, fires gun and rocket, lands, gets out and walks to the
// case that ends the mission, all through the on-screen controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Autoplay.h"
#include "app/GamePlayRun.h"
#include "combat/MissileMover.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/LevelPlayer.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/BoxCollider.h"
#include "vehicles/CameraSmoothFollow.h"
#include "vehicles/EnterLeaveCar.h"
#include "vehicles/HeliController.h"
#include "vehicles/HeliWeapons.h"
#include "vehicles/TankController.h"

namespace {

using namespace eng;
using namespace game;
using apptest::FreshDir;
using apptest::GamePlayRun;

constexpr int kLevel = 7;  // a level emptied and rebuilt here before it starts

GameObject& Place(GamePlayRun& run, GameObject& level, const char* templ, Vector3 at) {
  Ref<GameObject> v = run.engine.Instantiate(*run.engine.FindTemplate(templ), &level.transform());
  v->SetName(templ);
  v->transform().SetPosition(at);
  return *v;
}

// A door a step out from the vehicle's exit point, clear of its body.
void Door(GamePlayRun& run, GameObject& level, const char* name, GameObject& vehicle) {
  GameObject& door = run.engine.CreateObject(name, &level.transform());
  const Vector3 exit = vehicle.transform().Find("ExitPoint")->position();
  door.transform().SetPosition({exit.x - 1, 0, exit.z});
  auto& box = door.AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {2.4f, 3, 3.2f};
  box.center = {0, 1.5f, 0};
  door.AddComponent<MiniMapMarker>();
  auto& point = door.AddComponent<EnterLeaveCar>();
  point.GetInVehicle = *run.Find("Canvas/VehicleButtons/GetInVehicle");
  point.GetOutVehicle = *run.Find("Canvas/VehicleButtons/GetOutVehicle");
}

// Leaves only the level's first stage position, on a plain floor, with a
// case 30 m ahead as its one objective. Children 0 and 1 keep their places:
// the hub finds the stage positions as child 1.
void EmptyLevel(GamePlayRun& run, GameObject& level) {
  std::vector<GameObject*> gone;
  Transform& root = level.transform();
  for (Transform* c : root.children())
    if (c != &root.GetChild(0) && c != &root.GetChild(1)) gone.push_back(&c->gameObject());
  for (Transform* c : root.GetChild(0).children()) gone.push_back(&c->gameObject());
  Transform& positions = root.GetChild(1);
  for (Transform* p : positions.children())
    if (p != &positions.GetChild(0)) gone.push_back(&p->gameObject());
  for (GameObject* g : gone) {
    g->transform().SetParent(nullptr, true);
    g->SetActive(false);
    Destroy(*g);
  }
  GameObject& floor = run.engine.CreateObject("Floor", &level.transform());
  auto& box = floor.AddComponent<BoxCollider>();
  box.size = {400, 1, 400};
  box.center = {0, -0.5f, 0};
  GameObject& objective = run.engine.CreateObject("Objective", &level.transform());
  objective.SetActive(false);
  Ref<GameObject> pickup = run.engine.Instantiate(*run.engine.FindTemplate("Briefcase"), &objective.transform());
  pickup->SetName("Pickup");
  pickup->transform().SetPosition({0, 0, 30});
  auto& stages = level.GetComponent<LevelPlayer>()->levelPlayer;
  stages.resize(1);
  auto& chain = level.GetComponent<LevelObjectives>()->Objectives;
  chain.assign(1, Ref<GameObject>(objective));
}

TEST(VehicleBot, BoardsDrivesFiresFliesLandsAndLeaves) {
  GamePlayRun run(FreshDir() / "store.json");
  ASSERT_TRUE(run.Load(kLevel).ok);
  GameObject& level = *run.Find("Levels/Level8");
  EmptyLevel(run, level);
  GameObject& tank = Place(run, level, "Tank", {6, 0.4f, 8});
  GameObject& heli = Place(run, level, "Helicopter", {-8, 1.15f, 8});
  Door(run, level, "TankDoor", tank);
  Door(run, level, "HeliDoor", heli);
  auto& stages = level.GetComponent<LevelPlayer>()->levelPlayer;
  stages.emplace_back(tank);
  stages.emplace_back(heli);
  Transform& positions = level.transform().GetChild(1);
  for (GameObject* v : {&tank, &heli}) {
    GameObject& pos = run.engine.CreateObject("Pos", &positions);
    pos.transform().SetPosition(v->transform().position());
  }
  auto& chain = level.GetComponent<LevelObjectives>()->Objectives;
  for (const char* name : {"BoardHeli", "BoardTank"}) {
    GameObject& o = run.engine.CreateObject(name, &level.transform());
    o.SetActive(false);
    chain.insert(chain.begin(), Ref<GameObject>(o));
  }

  std::string error;
  ASSERT_TRUE(Autoplay::AttachRoute(run.engine, kLevel, R"(
click Canvas/HelpDialog/Box/HelpOkBtn ifshown
click Canvas/MissionDialog/Box/StartBtn
board Levels/Level8/TankDoor
drive 5 38 3
fire
leave
board Levels/Level8/HeliDoor
fly -8 12 28 3
fire
fire rocket
land
leave
goto Levels/Level8/Objective/Pickup 0.5
end
)", error)) << error;

  auto& weapons = heli.GetComponentInChildren<HeliWeapons>(true).Checked();
  const int bullets = weapons.Bullets, rockets = weapons.Rockets;
  bool tankMissile = false, followedTank = false, followedHeli = false;
  float highest = 0;
  Vector3 tankLeftAt, heliLeftAt;
  GameObject* last = nullptr;
  while (!Autoplay::finished() && run.engine.unscaledTime() < 300) {
    run.Frames(1);
    auto gm = GameManager::instance;
    GameObject* stage = gm ? gm->activePlayer.get() : nullptr;
    auto follow = run.Find("Main Camera")->GetComponent<CameraSmoothFollow>();
    if (stage == &tank && follow->enabled()) followedTank = true;
    if (stage == &heli && follow->enabled()) followedHeli = true;
    if (tank.GetComponent<TankController>()->lastMissile()) tankMissile = true;
    if (stage == &heli) highest = std::max(highest, heli.transform().position().y);
    if (last == &tank && stage != &tank) tankLeftAt = tank.transform().position();
    if (last == &heli && stage != &heli) heliLeftAt = heli.transform().position();
    last = stage;
  }
  const std::string line = Autoplay::resultLine();
  EXPECT_EQ(line.rfind("won", 0), 0u) << line;
  EXPECT_TRUE(followedTank && followedHeli) << "the follow camera took each vehicle";
  EXPECT_LT(Vector3::Distance({tankLeftAt.x, 0, tankLeftAt.z}, {5, 0, 38}), 5.0f) << tankLeftAt.ToString();
  EXPECT_TRUE(tankMissile);
  EXPECT_GT(highest, 9.0f);
  EXPECT_LT(weapons.Bullets, bullets);
  EXPECT_LT(weapons.Rockets, rockets);
  EXPECT_LT(Vector3::Distance({heliLeftAt.x, 0, heliLeftAt.z}, {-8, 0, 28}), 5.0f) << heliLeftAt.ToString();
  EXPECT_LT(heliLeftAt.y, 2.0f) << "landed before getting out";
}

}  // namespace
