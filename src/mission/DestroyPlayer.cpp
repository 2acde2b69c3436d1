// Deadly contacts, tested in a fixed order and only the first that applies
// acts. The plane case ignores this surface's tag on purpose: any deadly
// surface is fatal to a plane above 0.4 forward input.
#include "mission/DestroyPlayer.h"

#include "combat/PlayerController.h"
#include "mission/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/packages/car/CarController.h"
#include "platform/physics/Physics.h"
#include "vehicles/PlaneController.h"

namespace game {

namespace {
constexpr float kCrashInput = 0.4f;
constexpr float kLossDelay = 2.0f;
}  // namespace

void DestroyPlayer::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject& other = *collision.gameObject;
  GameManager& gm = GameManager::instance.Checked();
  const bool player = other.CompareTag("Player");
  const bool sea = gameObject().CompareTag("sea");
  if (player && other.GetComponent<PlaneController>() && gm.forwardInput > kCrashInput) {
    DestroyStage();
  } else if (sea && player && gm.activePlayer->GetComponent<PlayerController>()) {
    eng::GameObject& stage = gm.activePlayer.Checked();
    eng::Ref<eng::Animator> anim = stage.GetComponent<eng::Animator>();
    if (!anim) anim = stage.GetComponentInChildren<eng::Animator>(true);
    anim->SetTrigger("Dead");
    cause_ = LossCause::Drowned;
    Invoke("callGameOver", kLossDelay);
  } else if (sea && player && gm.activePlayer->GetComponent<eng::CarController>()) {
    DestroyStage();
    cause_ = LossCause::Drowned;
  }
}

void DestroyPlayer::DestroyStage() {
  eng::GameObject& stage = GameManager::instance->activePlayer.Checked();
  stage.SetActive(false);
  cause_ = LossCause::Crashed;
  // A scene without the explosion template still loses the mission.
  if (blast) {
    eng::Ref<eng::GameObject> copy = eng::Instantiate(*blast, stage.transform().position(), stage.transform().rotation());
    eng::Destroy(copy, 2.0f);
  }
  Invoke("callGameOver", kLossDelay);
}

void DestroyPlayer::callGameOver() { GameManager::instance->LoseBecause(cause_); }

void DestroyPlayer::Reflect(eng::ClassBuilder<DestroyPlayer>& b) {
  b.Field("blast", &DestroyPlayer::blast).Op("callGameOver", &DestroyPlayer::callGameOver);
}

ENG_COMPONENT(DestroyPlayer, 0);

}  // namespace game
