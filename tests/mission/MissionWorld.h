// A gameplay scene built in code for the mission tests: a hub object with
// GameManager, Timer and UIManager1, a main camera with the four follow
// behaviours, the on-foot character (with its health bar) under `player`, the
// five control groups and `commonControl`, and level roots laid out as the
// hub expects (child 1 holds one position per stage). The store is a fresh
// temp file per world.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "combat/PlayerController.h"
#include "combat/SmoothFollow.h"
#include "mission/CamStats.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/LevelPlayer.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMap.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "platform/ui/Slider.h"
#include "platform/physics/WheelCollider.h"
#include "ui/UIManager1.h"
#include "vehicles/CameraSmoothFollow.h"
#include "vehicles/HeliController.h"
#include "vehicles/PlaneCameraSmoothFollow.h"
#include "vehicles/PlaneController.h"
#include "vehicles/TankController.h"

namespace missiontest {

using namespace eng;
using namespace game;

// Builds a playable mission scene in code and gives tests handles to its parts. The constructor
// makes the hub, camera, character, control groups and empty levels; a test then adds stages and
// objectives, and calls Begin, whose first step runs the starts. After that, time moves only
// through engine steps, taken directly or by Frames and Seconds. Outcomes sent by GameManager
// collect in `outcomes`. The current store and the outcome listener are set through static calls
// and cleared by the destructor, so worlds should live one after another.
enum class Kind { OnFoot, Plane, Car, Tank, Helicopter, Other };

// Fixed frame length in seconds: 60 frames make one second at time scale 1.
inline constexpr double kFrame = 1.0 / 60.0;

class MissionWorld {
 public:
  explicit MissionWorld(int levelCount = 3) {
    // Tests count log entries, so those left by an earlier world must go.
    Log::Clear();
    static int serial = 0;
    // The process id separates test processes running side by side, and the serial separates
    // worlds within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("mission-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    store = std::make_unique<Store>((dir_ / "store.json").string());
    // The static setter gets a plain pointer, while this world keeps ownership. The destructor
    // therefore clears the pointer before it frees the store.
    Store::SetCurrent(store.get());
    // The callback captures `this`, so it must be removed before the world goes away.
    GameManager::SetOutcomeListener([this](bool status) { outcomes.push_back(status); });

    hub = &engine.CreateObject("GameManager");
    gm = &hub->AddComponent<GameManager>();
    timer = &hub->AddComponent<Timer>();
    hub->AddComponent<UIManager1>();
    GameObject& sliderObject = engine.CreateObject("TimeSlider");
    slider = &sliderObject.AddComponent<Slider>();
    timer->timeSlider = slider;

    cam = &engine.CreateObject("MainCamera");
    smooth = &cam->AddComponent<SmoothFollow>();
    planeCam = &cam->AddComponent<PlaneCameraSmoothFollow>();
    carCam = &cam->AddComponent<CarCamera>();
    followCam = &cam->AddComponent<CameraSmoothFollow>();
    followCam->SetEnabled(false);
    gm->mainCam = cam->transform();

    GameObject& playerRoot = engine.CreateObject("Player");
    character = &engine.CreateObject("Character", &playerRoot.transform());
    PlayerController& pc = character->AddComponent<PlayerController>();
    characterBody = &character->AddComponent<Rigidbody>();
    healthBar = &engine.CreateObject("HealthBar").AddComponent<Slider>();
    // A slider keeps its value within its bounds, so the maximum is set before the value.
    healthBar->maxValue = 100;
    healthBar->SetValue(100);
    pc.playerHealthSlider = healthBar;
    character->SetActive(false);
    gm->player = playerRoot.transform();

    GameObject& canvas = engine.CreateObject("Controls");
    // The order matters: `groups` and controlsCanvas share their indices, and tests rely on index
    // 0 being the weapon controls.
    for (const char* name : {"WeaponControls", "PlaneControls", "CarControls", "TankControls", "HeliControls"}) {
      GameObject& g = engine.CreateObject(name, &canvas.transform());
      groups.push_back(&g);
      gm->controlsCanvas.emplace_back(g.transform());
    }
    common = &engine.CreateObject("CommonControls", &canvas.transform());
    gm->commonControl = common->transform();

    levelsRoot = &engine.CreateObject("Levels");
    gm->Levels = levelsRoot->transform();
    for (int i = 0; i < levelCount; ++i) AddLevel();
  }

  ~MissionWorld() {
    GameManager::SetOutcomeListener(nullptr);
    Store::SetCurrent(nullptr);
    store.reset();
    // With an error code, remove_all reports a failed clean-up instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  GameObject& AddLevel() {
    const int n = static_cast<int>(levels.size());
    GameObject& root = engine.CreateObject("Level" + std::to_string(n), &levelsRoot->transform());
    // Environment must be created first, so that PlayerPositions becomes child 1, where AddStage
    // looks for it. Stages and objectives added later follow as child 2 and up.
    engine.CreateObject("Environment", &root.transform());
    engine.CreateObject("PlayerPositions", &root.transform());
    root.AddComponent<LevelPlayer>();
    // Five minutes, so that tests which are not about the countdown do not run into it. Others
    // overwrite it through ObjectivesOf before Begin.
    root.AddComponent<LevelObjectives>().MissionTime = 300;
    root.SetActive(false);
    levels.push_back(&root);
    return root;
  }

  // `level` must be the index of an added level, since the vector access does not check it.
  LevelPlayer& StagesOf(int level) { return levels[static_cast<size_t>(level)]->GetComponent<LevelPlayer>().Checked(); }
  LevelObjectives& ObjectivesOf(int level) {
    return levels[static_cast<size_t>(level)]->GetComponent<LevelObjectives>().Checked();
  }

  // Appends a stage and its position (x along the world x axis, turned by yaw).
  GameObject& AddStage(int level, Kind kind, Vector3 position = {}, float yaw = 0) {
    GameObject& root = *levels[static_cast<size_t>(level)];
    // On-foot stages share the one character, so adding two of them lists the same object twice.
    GameObject* stage = character;
    if (kind != Kind::OnFoot) {
      // Indexed by Kind, so the entries must follow the order of the enum. The number added behind
      // the name counts vehicles across all levels: a plane and then a car become "Plane0" and
      // "Car1".
      static const char* names[] = {"", "Plane", "Car", "Tank", "Helicopter", "Other"};
      stage = &engine.CreateObject(std::string(names[static_cast<int>(kind)]) + std::to_string(stages_++),
                                   &root.transform());
      stage->AddComponent<Rigidbody>();
      if (kind == Kind::Plane) {
        stage->AddComponent<PlaneController>().planeBody = engine.CreateObject("Body", &stage->transform()).transform();
      }
      if (kind == Kind::Car) stage->AddComponent<CarController>();
      if (kind == Kind::Tank) {
        auto& tank = stage->AddComponent<TankController>();
        for (const char* w : {"WheelL", "WheelR"}) {
          GameObject& wheel = engine.CreateObject(w, &stage->transform());
          tank.tankWheels.emplace_back(wheel.AddComponent<WheelCollider>());
        }
        stage->AddComponent<CamStats>().distance = 9;
      }
      if (kind == Kind::Helicopter) {
        auto& heli = stage->AddComponent<HeliController>();
        heli.EnableControls = true;
        heli.copterBody = engine.CreateObject("Body", &stage->transform()).transform();
        // Its framing sits on the pivot that does not tilt.
        engine.CreateObject("HeliPivot", &stage->transform()).AddComponent<CamStats>().distance = 14;
      }
      stage->SetActive(false);
    }
    // The stage is appended before its position is named, so size() - 1 is its own index: the
    // first stage gets "Pos0". Positions and stages must stay in the same order, one to one.
    StagesOf(level).levelPlayer.emplace_back(stage);
    GameObject& pos = engine.CreateObject("Pos" + std::to_string(StagesOf(level).levelPlayer.size() - 1),
                                          &root.transform().GetChild(1));
    pos.transform().SetPosition(position);
    pos.transform().SetRotation(Quaternion::Euler(Vector3{0, yaw, 0}));
    return *stage;
  }

  // An inactive objective object appended to the level's chain.
  GameObject& AddObjective(int level, const std::string& name, bool marker = false) {
    GameObject& o = engine.CreateObject(name, &levels[static_cast<size_t>(level)]->transform());
    if (marker) o.AddComponent<MiniMapMarker>();
    o.SetActive(false);
    // The order of the calls is the order of the chain.
    ObjectivesOf(level).Objectives.emplace_back(o);
    return o;
  }

  // A target group with `count` children under `parent`.
  GameObject& AddGroup(GameObject& parent, const std::string& name, int count) {
    // Unlike an objective, the group is left active. A count of 0 gives an empty group that a test
    // can fill with its own objects.
    GameObject& g = engine.CreateObject(name, &parent.transform());
    for (int i = 0; i < count; ++i) {
      GameObject& t = engine.CreateObject(name + "Target" + std::to_string(i), &g.transform());
      t.AddComponent<MiniMapMarker>();
    }
    return g;
  }

  // The first frame runs every start; the dialogs may freeze time behind the
  // briefing, so play on as if it had been closed.
  void Begin() {
    engine.Step(kFrame);
    engine.SetTimeScale(1);
  }
  void Frames(int n) {
    // Each step is one frame of real time; how much game time passes depends on the time scale.
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Steps until at least `seconds` of game time have passed.
  void Seconds(double seconds) {
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise cost
    // one extra frame. Game time must be advancing, or the loop below would not end.
    const double end = engine.time() + seconds - 1e-9;
    while (engine.time() < end) engine.Step(kFrame);
  }

  // Declared first and so destroyed last, after the members that point into it. The raw pointers
  // below do not own their objects, which belong to this engine's scene.
  Engine engine;
  std::unique_ptr<Store> store;
  GameObject* hub = nullptr;
  GameManager* gm = nullptr;
  Timer* timer = nullptr;
  Slider* slider = nullptr;
  GameObject* cam = nullptr;
  SmoothFollow* smooth = nullptr;
  PlaneCameraSmoothFollow* planeCam = nullptr;
  CarCamera* carCam = nullptr;
  CameraSmoothFollow* followCam = nullptr;
  GameObject* character = nullptr;
  Rigidbody* characterBody = nullptr;
  Slider* healthBar = nullptr;
  std::vector<GameObject*> groups;
  GameObject* common = nullptr;
  GameObject* levelsRoot = nullptr;
  std::vector<GameObject*> levels;
  // One entry per call of the listener, true for a win; the size shows whether an outcome was
  // handed over twice.
  std::vector<bool> outcomes;

 private:
  std::filesystem::path dir_;
  int stages_ = 0;
};

}  // namespace missiontest
