// Registration of the character's scene fields; behaviour comes with its own
// component work.
#include "combat/PlayerController.h"

namespace game {

void PlayerController::Reflect(eng::ClassBuilder<PlayerController>& b) {
  b.Field("mainCam", &PlayerController::mainCam)
      .Field("touchPannal", &PlayerController::touchPannal)
      .Field("crossHair", &PlayerController::crossHair)
      .Field("gunMesh", &PlayerController::gunMesh)
      .Field("bulletSpawnPoint", &PlayerController::bulletSpawnPoint)
      .Field("bulletGunPoint", &PlayerController::bulletGunPoint)
      .Field("fireButton", &PlayerController::fireButton)
      .Field("fireModeBtn", &PlayerController::fireModeBtn)
      .Field("overRideSprite", &PlayerController::overRideSprite)
      .Field("missileButton", &PlayerController::missileButton)
      .Field("playerUperBody", &PlayerController::playerUperBody)
      .Field("dumyUperRotation", &PlayerController::dumyUperRotation)
      .Field("camTargetObject", &PlayerController::camTargetObject)
      .Field("uperBodyRotation", &PlayerController::uperBodyRotation)
      .Field("bullets", &PlayerController::bullets)
      .Field("fireRate", &PlayerController::fireRate)
      .Field("fireRateSound", &PlayerController::fireRateSound)
      .Field("missileRate", &PlayerController::missileRate)
      .Field("missile", &PlayerController::missile)
      .Field("camShakeBackSpeed", &PlayerController::camShakeBackSpeed)
      .Field("leftFootStep", &PlayerController::leftFootStep)
      .Field("rightFootStep", &PlayerController::rightFootStep)
      .Field("shootingMode", &PlayerController::shootingMode)
      .Field("groundShooting", &PlayerController::groundShooting)
      .Field("anime", &PlayerController::anime)
      .Field("layerMask", &PlayerController::layerMask)
      .Field("nextFireTime", &PlayerController::nextFireTime)
      .Field("nextFireTimeSound", &PlayerController::nextFireTimeSound)
      .Field("playerHealth", &PlayerController::playerHealth)
      .Field("playerHealthSlider", &PlayerController::playerHealthSlider)
      .Field("deadOnce", &PlayerController::deadOnce);
}

ENG_COMPONENT(PlayerController, 0);

}  // namespace game
