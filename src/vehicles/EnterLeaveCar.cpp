// Car boarding and leaving. Every active boarding point acts on a press of
// the virtual button, wherever the player stands; the level data decides how
// many are active. Getting out acts only while the current stage is a car:
// with no car to leave, a stray get-out press (a desktop key, a second
// boarding point in the same frame) must not teleport the character or pull
// the player out of a plane.
#include "vehicles/EnterLeaveCar.h"

#include "mission/GameManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Collider.h"

namespace game {

namespace {
bool IsPlayer(const eng::Collider& c) { return c.gameObject().CompareTag("Player"); }
bool IsCar(const eng::Ref<eng::GameObject>& stage) { return bool(stage.Checked().GetComponent<eng::CarController>()); }
}  // namespace

void EnterLeaveCar::OnTriggerEnter(eng::Collider& other) {
  if (IsPlayer(other) && driveOnce) GetInVehicle->SetActive(true);
}

void EnterLeaveCar::OnTriggerExit(eng::Collider& other) {
  if (IsPlayer(other)) GetInVehicle->SetActive(false);
}

void EnterLeaveCar::Update() {
  GameManager& gm = GameManager::instance.Checked();
  if (eng::VirtualInput::GetButtonDown("GetInVehicle")) {
    driveOnce = false;
    gm.activePlayer->SetActive(false);
    GetComponent<eng::MiniMapMarker>()->Hide();
    gm.updateOnce = true;
    gm.UpdateObjective();
    gm.activePlayerCount += 1;
    gm.SetPlayer();
    insideVehicle = true;
  }
  bool left = false;
  if (eng::VirtualInput::GetButtonDown("GetOutVehicle")) {
    if (IsCar(gm.activePlayer)) {
      eng::Transform& character = gm.player->GetChild(0);
      character.SetPosition(gm.activePlayer->transform().GetChild(0).position());
      GetComponent<eng::MiniMapMarker>()->Hide();
      gm.activePlayer = character.gameObject();
      gm.activePlayer->SetActive(true);
      gm.SetCamera();
      gm.SetControls();
    }
    insideVehicle = false;
    left = true;
  }
  if (!left && insideVehicle) {
    if (IsCar(gm.activePlayer)) GetOutVehicle->SetActive(true);
    GetInVehicle->SetActive(false);
    return;
  }
  GetOutVehicle->SetActive(false);
}

void EnterLeaveCar::Reflect(eng::ClassBuilder<EnterLeaveCar>& b) {
  b.Field("GetInVehicle", &EnterLeaveCar::GetInVehicle)
      .Field("GetOutVehicle", &EnterLeaveCar::GetOutVehicle)
      .Field("insideVehicle", &EnterLeaveCar::insideVehicle)
      .Field("driveOnce", &EnterLeaveCar::driveOnce);
}

ENG_COMPONENT(EnterLeaveCar, 0);

}  // namespace game
