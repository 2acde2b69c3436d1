// Shared pieces of the aircraft tests: a physics-step counter (frames run at
// 1/60 while physics steps at 1/50, so tests that reason per step advance by
// steps), a flat ground slab, and the plane stage of a mission world with its
// banking body mesh and the on-foot health bar it takes over.
#pragma once

#include <cmath>

#include "mission/MissionWorld.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/BoxCollider.h"

namespace aircrafttest {

using namespace eng;
using namespace game;
using missiontest::Kind;
using missiontest::kFrame;

class StepCounter : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
  static void Reflect(ClassBuilder<StepCounter>&) {}
};

// Runs frames of 1/60 s until `n` more physics steps have run.
inline void Steps(Engine& engine, StepCounter& counter, int n) {
  const int target = counter.steps + n;
  while (counter.steps < target) engine.Step(kFrame);
}

inline GameObject& AddGround(Engine& engine, float topY, int layer = 0) {
  GameObject& g = engine.CreateObject("Ground");
  g.SetLayer(layer);
  g.transform().SetPosition({0, topY - 0.5f, 0});
  g.AddComponent<BoxCollider>().size = {2000, 1, 2000};
  return g;
}

inline bool Finite(float v) { return std::isfinite(v); }

// A mission whose first stage is the plane, high in the air unless the
// test adds ground. The plane flies with no thrust factor unless a test sets
// one, so its speed is whatever the test gives it.
struct PlaneWorld : missiontest::MissionWorld {
  explicit PlaneWorld(int levelCount = 1, int level = 0, float health = 100, int objectives = 3)
      : MissionWorld(levelCount) {
    VirtualInput::ResetAll();
    Input::ResetAll();
    Log::SetEcho(false);
    store->SetInt("CurrentLevel", level);
    GameObject& bar = engine.CreateObject("HealthBar");
    healthBar = &bar.AddComponent<Slider>();
    healthBar->minValue = 0;
    healthBar->maxValue = 100;
    healthBar->SetValue(health);
    character->GetComponent<PlayerController>()->playerHealthSlider = *healthBar;

    plane = &AddStage(level, Kind::Plane, {0, 500, 0});
    plane->SetTag("Player");
    plane->SetLayer(8);
    plane->AddComponent<BoxCollider>().size = {2, 1, 6};
    body = &plane->GetComponent<Rigidbody>().Checked();
    body->drag = 0;
    body->angularDrag = 0;
    GameObject& mesh = engine.CreateObject("Body", &plane->transform());
    controller = &plane->GetComponent<PlaneController>().Checked();
    controller->planeBody = mesh.transform();
    controller->moveSpeed = 0;
    bodyMesh = &mesh.transform();
    counter = &engine.CreateObject("Counter").AddComponent<StepCounter>();
    for (int i = 0; i < objectives; ++i) AddObjective(level, "Objective" + std::to_string(i));
  }
  ~PlaneWorld() {
    VirtualInput::ResetAll();
    Input::ResetAll();
  }

  void Step(int n = 1) { Steps(engine, *counter, n); }
  float Pitch() const { return PlaneController::ClampAngle(plane->transform().eulerAngles().x); }
  float Heading() const { return plane->transform().eulerAngles().y; }
  float Bank() const { return PlaneController::ClampAngle(bodyMesh->localEulerAngles().z); }

  GameObject* plane = nullptr;
  Rigidbody* body = nullptr;
  PlaneController* controller = nullptr;
  Transform* bodyMesh = nullptr;
  Slider* healthBar = nullptr;
  StepCounter* counter = nullptr;
};

}  // namespace aircrafttest
