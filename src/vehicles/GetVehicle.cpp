// Board-only vehicle point. While a car is the current stage it keeps its
// get-in button up every frame, whatever the volume says; once boarded
// through, it keeps the button down every frame.
#include "vehicles/GetVehicle.h"

#include "mission/GameManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Collider.h"
#include "ui/UIManager1.h"

namespace game {

namespace {
// The level whose plane must be repaired before it can be boarded.
constexpr int kRepairLevel = 9;
}  // namespace

void GetVehicle::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  GameManager& gm = GameManager::instance.Checked();
  if (gm.currentLevel != kRepairLevel) {
    GetInVehicle->SetActive(true);
    return;
  }
  UIManager1& ui = gm.GetComponent<UIManager1>().Checked();
  if (ui.repaired) {
    GetInVehicle->SetActive(true);
  } else {
    ui.ShowRepairPlaneDialog();
  }
}

void GetVehicle::OnTriggerExit(eng::Collider& other) {
  if (other.gameObject().CompareTag("Player")) GetInVehicle->SetActive(false);
}

void GetVehicle::Update() {
  GameManager& gm = GameManager::instance.Checked();
  if (eng::VirtualInput::GetButtonDown("GetInVehicle")) {
    gm.activePlayer->SetActive(false);
    GetComponent<eng::MiniMapMarker>()->Hide();
    gm.updateOnce = true;
    gm.UpdateObjective();
    gm.activePlayerCount += 1;
    gm.SetPlayer();
    insideVehicle = true;
  }
  if (gm.activePlayer->GetComponent<eng::CarController>()) GetInVehicle->SetActive(true);
  if (insideVehicle) GetInVehicle->SetActive(false);
}

void GetVehicle::Reflect(eng::ClassBuilder<GetVehicle>& b) {
  b.Field("GetInVehicle", &GetVehicle::GetInVehicle).Field("insideVehicle", &GetVehicle::insideVehicle);
}

ENG_COMPONENT(GetVehicle, 0);

}  // namespace game
