// Board-only vehicle point. While a car is the current stage it keeps its
// get-in button up every frame, whatever the volume says (a press from the
// car still boards nothing); once boarded through, it keeps the button down
// every frame.
#include "vehicles/GetVehicle.h"

#include "mission/GameManager.h"
#include "mission/LevelIndices.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Collider.h"
#include "ui/UIManager1.h"

namespace game {

void GetVehicle::OnTriggerEnter(eng::Collider& other) {
  if (!volume_.Enter(other)) return;
  GameManager& gm = GameManager::instance.Checked();
  if (gm.currentLevel != levels::kLast) {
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
  if (volume_.Leave(other)) GetInVehicle->SetActive(false);
}

void GetVehicle::OnDisable() { volume_.Clear(); }

void GetVehicle::Update() {
  GameManager& gm = GameManager::instance.Checked();
  if (!insideVehicle && volume_.MayBoard(GetInVehicle.Checked())) {
    volume_.Forget(*gm.activePlayer);
    GetComponent<eng::MiniMapMarker>()->Hide();
    gm.ChangeStage(StageMove::Next);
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
