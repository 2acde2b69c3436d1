// Boarding and leaving. The first boarding moves the mission on to the next
// stage and completes the current objective; once the player has got out,
// boarding again returns to the same vehicle and moves nothing on. Getting
// out acts only for the point the player boarded through, and only while the
// current stage is a vehicle one can step out of (car, tank, helicopter; the
// plane is left by landing). Points share the on-screen buttons, so a point
// the player is not in leaves the get-out button alone.
#include "vehicles/EnterLeaveCar.h"

#include "mission/GameManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Collider.h"

namespace game {

namespace {

bool Leavable(const eng::GameObject& stage) {
  const StageKind kind = GameManager::KindOf(stage);
  return kind == StageKind::Car || kind == StageKind::Tank || kind == StageKind::Helicopter;
}

// The child named "ExitPoint", else the first child (a car stage's exit point).
const eng::Transform& ExitPointOf(const eng::GameObject& stage) {
  if (const eng::Transform* named = stage.transform().Find("ExitPoint")) return *named;
  return stage.transform().GetChild(0);
}

}  // namespace

void EnterLeaveCar::OnTriggerEnter(eng::Collider& other) {
  if (&other.gameObject() == vehicle_.get()) return;
  if (volume_.Enter(other) && !insideVehicle) GetInVehicle->SetActive(true);
}

void EnterLeaveCar::OnTriggerExit(eng::Collider& other) {
  if (&other.gameObject() == vehicle_.get()) return;
  if (volume_.Leave(other)) GetInVehicle->SetActive(false);
}

void EnterLeaveCar::OnDisable() { volume_.Clear(); }

void EnterLeaveCar::Board() {
  GameManager& gm = GameManager::instance.Checked();
  // The character is switched off and will send no "left".
  volume_.Forget(*gm.activePlayer);
  GetComponent<eng::MiniMapMarker>()->Hide();
  if (driveOnce) {
    driveOnce = false;
    gm.ChangeStage(StageMove::Next);
  } else {
    gm.ChangeStage(StageMove::Return);
  }
  vehicle_ = gm.activePlayer;
  insideVehicle = true;
}

void EnterLeaveCar::Leave() {
  GameManager& gm = GameManager::instance.Checked();
  eng::GameObject& vehicle = gm.activePlayer.Checked();
  const eng::Transform& exit = ExitPointOf(vehicle);
  GetComponent<eng::MiniMapMarker>()->Hide();
  // The volume comes along to where the vehicle was left (at the ground
  // height it was given), so the player steps out already standing in it.
  const eng::Vector3 at = exit.position();
  transform().SetPosition({at.x, transform().position().y, at.z});
  gm.ChangeStage(StageMove::Leave, &exit);
}

void EnterLeaveCar::Update() {
  GameManager& gm = GameManager::instance.Checked();
  if (!insideVehicle && volume_.MayBoard(GetInVehicle.Checked())) Board();
  bool left = false;
  if (eng::VirtualInput::GetButtonDown("GetOutVehicle")) {
    if (insideVehicle && Leavable(gm.activePlayer.Checked())) Leave();
    insideVehicle = false;
    left = true;
  }
  if (!left && insideVehicle) {
    if (Leavable(*gm.activePlayer)) GetOutVehicle->SetActive(true);
    GetInVehicle->SetActive(false);
    return;
  }
  // Only in the frame the player got out: a level has several points sharing
  // one get-out button, and the others must not hide it under the driver.
  if (left) GetOutVehicle->SetActive(false);
}

void EnterLeaveCar::Reflect(eng::ClassBuilder<EnterLeaveCar>& b) {
  b.Field("GetInVehicle", &EnterLeaveCar::GetInVehicle)
      .Field("GetOutVehicle", &EnterLeaveCar::GetOutVehicle)
      .Field("insideVehicle", &EnterLeaveCar::insideVehicle)
      .Field("driveOnce", &EnterLeaveCar::driveOnce);
}

ENG_COMPONENT(EnterLeaveCar, 0);

}  // namespace game
