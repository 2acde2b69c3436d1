// Landing: gravity takes the plane, the body mesh is levelled, the spot goes
// dark, and after the roll-out the objective and the stage move on. On the
// last level the plane stays in view one more second before it is hidden.
#include "vehicles/PlaneLandingSpot.h"

#include "mission/GameManager.h"
#include "mission/LevelIndices.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/PlaneController.h"

namespace game {

namespace {
constexpr float kRollOut = 4.0f;
constexpr float kLastLevelLinger = 1.0f;
}  // namespace

void PlaneLandingSpot::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (!once) return;
  once = false;
  GameManager& hub = GameManager::instance.Checked();
  eng::GameObject& plane = hub.activePlayer.Checked();
  plane.GetComponent<PlaneController>()->SetEnabled(false);
  plane.GetComponent<eng::Rigidbody>()->useGravity = true;
  if (auto controller = plane.GetComponent<PlaneController>()) {
    controller->planeBody->SetLocalRotation(eng::Quaternion::identity());
  }
  gameObject().SetActive(false);
  Invoke("UpdateObj", kRollOut);
}

void PlaneLandingSpot::UpdateObj() {
  GameManager& hub = GameManager::instance.Checked();
  const bool linger = hub.activePlayer->GetComponent<PlaneController>() && hub.currentLevel == levels::kLast;
  if (linger) Invoke("DisablePlaneNow", kLastLevelLinger);
  hub.ChangeStage(linger ? StageMove::NextKeepShown : StageMove::Next);
  const int done = hub.objCount - 1;
  if (done >= 0 && done < static_cast<int>(hub.levelObj.size())) hub.levelObj[static_cast<size_t>(done)].Reset();
}

void PlaneLandingSpot::DisablePlaneNow() {
  GameManager& hub = GameManager::instance.Checked();
  if (hub.activePlayer) hub.activePlayer->SetActive(false);
}

void PlaneLandingSpot::Reflect(eng::ClassBuilder<PlaneLandingSpot>& b) {
  b.Field("once", &PlaneLandingSpot::once)
      .Op("UpdateObj", &PlaneLandingSpot::UpdateObj)
      .Op("DisablePlaneNow", &PlaneLandingSpot::DisablePlaneNow);
}

ENG_COMPONENT(PlaneLandingSpot, 0);

}  // namespace game
