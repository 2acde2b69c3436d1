// Boarding fixture on top of the mission world: a level whose stages are the
// on-foot character (a "Player" collider that can be walked into volumes)
// then a car (with its exit point as first child) or any other vehicle, three
// objectives, on-screen get-in / get-out button objects, and probe colliders
// (tagged or not) for the volumes' show and hide rules.
#pragma once

#include <string>

#include "mission/MissionWorld.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/BoxCollider.h"
#include "vehicles/EnterLeaveCar.h"
#include "vehicles/GetVehicle.h"

namespace vehicletest {

using namespace eng;
using namespace game;
using missiontest::Kind;
using missiontest::kFrame;

class BoardingWorld : public missiontest::MissionWorld {
 public:
  explicit BoardingWorld(int levelCount = 1, int level = 0) : MissionWorld(levelCount) {
    VirtualInput::ResetAll();
    Log::SetEcho(false);
    store->SetInt("CurrentLevel", level);
    getIn = &engine.CreateObject("GetInBtn");
    getOut = &engine.CreateObject("GetOutBtn");
    getIn->SetActive(false);
    getOut->SetActive(false);
    GameObject& dialog = engine.CreateObject("RepairDialog");
    dialog.SetActive(false);
    repairDialog = &dialog;
    hub->GetComponent<UIManager1>()->repairPlaneDialog = dialog.transform();
    AddStage(level, Kind::OnFoot, {0, 0, 0}, 30);
    character->SetTag("Player");
    characterBody->isKinematic = true;
    character->AddComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
    for (int i = 0; i < 3; ++i) AddObjective(level, "Objective" + std::to_string(i));
  }
  ~BoardingWorld() { VirtualInput::ResetAll(); }

  // A vehicle stage, kept still (no ground here), with an exit point child.
  GameObject& AddVehicle(Kind kind, Vector3 at, Vector3 exitLocal = {-2, 0, 0}) {
    GameObject& v = AddStage(level(), kind, at);
    v.GetComponent<Rigidbody>()->isKinematic = true;
    GameObject& exit = engine.CreateObject("ExitPoint", &v.transform());
    exit.transform().SetLocalPosition(exitLocal);
    return v;
  }

  int level() const { return store->GetInt("CurrentLevel"); }

  // A boarding point with its trigger volume and mini-map marker.
  template <class C>
  C& AddPoint(const std::string& name, Vector3 at) {
    GameObject& p = engine.CreateObject(name);
    p.transform().SetPosition(at);
    BoxCollider& box = p.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 4, 4};
    p.AddComponent<MiniMapMarker>();
    C& c = p.AddComponent<C>();
    c.GetInVehicle = *getIn;
    if constexpr (std::is_same_v<C, EnterLeaveCar>) c.GetOutVehicle = *getOut;
    return c;
  }

  // A kinematic collider that can be walked in and out of volumes.
  GameObject& AddProbe(const std::string& tag, Vector3 at = {100, 0, 0}) {
    GameObject& p = engine.CreateObject("Probe" + tag);
    p.SetTag(tag);
    p.transform().SetPosition(at);
    p.AddComponent<Rigidbody>().isKinematic = true;
    p.AddComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
    return p;
  }
  void MoveTo(GameObject& probe, Vector3 at) {
    probe.transform().SetPosition(at);
    Frames(3);
  }
  // The on-foot character walks to `at` (it must be the current stage).
  void WalkTo(Vector3 at) { MoveTo(*character, at); }

  // One press of a virtual button: down this frame, up the next.
  void Tap(const std::string& button) {
    VirtualInput::SetButtonDown(button);
    engine.Step(kFrame);
    VirtualInput::SetButtonUp(button);
    engine.Step(kFrame);
  }

  GameObject* getIn = nullptr;
  GameObject* getOut = nullptr;
  GameObject* repairDialog = nullptr;
};

}  // namespace vehicletest
