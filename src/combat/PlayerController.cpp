// The on-foot character. Trigger, shot sound and missile run every frame in
// both modes (their buttons are only shown while aiming); the aim ray runs in
// the physics step and the upper-body bend after the animation pose, so the
// bend is not overwritten by the clip.
#include "combat/PlayerController.h"

#include "combat/BulletScript.h"
#include "combat/FireRateGate.h"
#include "combat/ShakeObject.h"
#include "combat/SmoothFollow.h"
#include "combat/SmoothMouseLook.h"
#include "combat/ThirdPersonCharacter.h"
#include "combat/ThirdPersonUserControl.h"
#include "mission/GameManager.h"
#include "platform/core/Time.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchButton.h"

namespace game {

using eng::Vector3;

namespace {

// Without a current store the answer is 0, which matches none of the values tested in this file,
// so gun damage stays as set and the missile button stays hidden.
int StoredInt(const std::string& key) {
  eng::Store* s = eng::Store::Current();
  return s ? s->GetInt(key) : 0;
}

// The camera object must carry a ShakeObject, since the result of the lookup is used untested.
void ShakeMainCamera(eng::Transform& cam, float power, float duration) {
  cam.GetComponent<ShakeObject>()->ShakeCamera(power, duration);
}

void ReleaseOnScreenButton(eng::GameObject& button) {
  if (auto b = button.GetComponent<eng::TouchButton>()) b->ResetButton();
}

}  // namespace

// `bulletFireRate` refers to the same particle system as `bullets`, so the emission rate set here
// governs what Update plays and stops. `bullets` must be assigned before this runs.
void PlayerController::Start() {
  tpu = GetComponent<ThirdPersonUserControl>();
  if (!anime) anime = GetComponent<eng::Animator>();
  myAudio = GetComponent<eng::AudioSource>();
  bulletFireRate = bullets;
  bulletFireRate->emissionRate = fireRate;
  SetFireValue();
}

// The levels do not rank by number: 3 gives 8 damage, 8 gives 6 and 1 gives 5. Other values leave
// the gun's own damage alone. GunUpgrade writes the same field, so calling this after that pickup
// replaces its damage whenever one of these three levels is stored.
void PlayerController::SetFireValue() {
  auto& gun = bullets->GetComponent<BulletScript>().Checked();
  if (StoredInt("gunLevel") == 3) {
    gun.damage = 8;
  } else if (StoredInt("gunLevel") == 8) {
    gun.damage = 6;
  } else if (StoredInt("gunLevel") == 1) {
    gun.damage = 5;
  }
}

// The aim anchor is entry 1, so the list needs two entries even though entry 0 is not read here.
// The size test turns a short list into a named error instead of a read past its end.
eng::Transform& PlayerController::AimAnchor() const {
  if (camTargetObject.size() < 2) throw eng::MissingReference("camTargetObject needs an aim-camera anchor at 1");
  return camTargetObject[1].Checked();
}

void PlayerController::Update() {
  const bool fireHeld = eng::VirtualInput::GetButton("FireBullets");
  // `groundShooting` remembers the state of the last frame, so the particle gun starts and stops
  // only when the button changes, and holding it does not restart the effect.
  if (fireHeld && !groundShooting) {
    groundShooting = true;
    anime->SetBool("Shoot", true);
    bullets->Play();
  } else if (!fireHeld && groundShooting) {
    groundShooting = false;
    anime->SetBool("Shoot", false);
    bullets->Stop();
    bulletSpawnPoint->GetChild(0).SetLocalPosition(Vector3::zero());
  }

  // Sound and shake follow their own gate, not the bullets emitted. `fireHeld` is tested first so
  // that the mark does not move while the button is up.
  if (fireHeld && PassFireRateGate(nextFireTimeSound, fireRateSound)) {
    ShakeMainCamera(*mainCam, 0.01f, 0.1f);
    bullets->GetComponent<eng::AudioSource>()->Play();
  }

  // A press that comes too early is dropped, not queued. With missileRate 1, a launch at 10.0 sets
  // the mark to 11.0, and only a press after 12.0 launches again.
  if (eng::VirtualInput::GetButtonDown("FireMissile") && PassFireRateGate(nextFireTime, missileRate)) {
    ShakeMainCamera(*mainCam, 0.05f, 0.2f);
    eng::Instantiate(missile.Checked(), bulletSpawnPoint->position(), bulletSpawnPoint->rotation());
  }

  // From here on the camera and body are driven by aiming; outside that mode they are left to the
  // other components.
  if (!shootingMode) return;
  bulletSpawnPoint->SetPosition(bulletGunPoint->position());
  const Vector3 camPos = mainCam->position();
  const Vector3 anchorPos = AimAnchor().position();
  // The clamp keeps a long frame from overshooting: at a speed of 5, a 0.02 s frame gives 0.1,
  // while a 0.5 s frame gives 2.5, cut to 1.
  const float t = eng::Mathf::Clamp01(eng::Time::deltaTime() * camShakeBackSpeed);
  mainCam->SetLocalPosition({eng::Mathf::Lerp(camPos.x, anchorPos.x, t), eng::Mathf::Lerp(camPos.y, anchorPos.y, t),
                             eng::Mathf::Lerp(camPos.z, anchorPos.z, t)});
  TouchSwipes();
}

// Splits the camera's rotation: the body takes only the yaw and stays upright, while the pitch is
// parked on `dumyUperRotation` for LateUpdate to apply to the upper body. The dummy's own angles
// are read after the body has turned, so the yaw and roll written back are current.
void PlayerController::TouchSwipes() {
  const Vector3 camEuler = mainCam->eulerAngles();
  transform().SetRotation(eng::Quaternion::Euler(0, camEuler.y, 0));
  const Vector3 own = dumyUperRotation->eulerAngles();
  dumyUperRotation->SetEulerAngles({camEuler.x, own.y, own.z});
}

// When the ray meets nothing within 1000 units, the cross-hair and the muzzle keep their last
// placement.
void PlayerController::FixedUpdate() {
  if (!shootingMode) return;
  if (!eng::Physics::Raycast(mainCam->position(), mainCam->forward(), hit, 1000.0f, layerMask)) return;
  const eng::Camera& camera = mainCam->GetComponent<eng::Camera>().Checked();
  const Vector3 screen = camera.WorldToScreenPoint(hit.point);
  // The cross-hair sits centred in a full-screen parent; its anchored
  // position is canvas units from the centre, y up, like screen pixels.
  auto rect = crossHair->GetComponent<eng::RectTransform>();
  // Pixels become canvas units, then move to a centre origin. With scale 2 and a 960 by 540
  // canvas, pixel (1200, 540) becomes (600, 270) and ends at (120, 0). A scale of 0 skips the move
  // and so avoids the division.
  const float scale = eng::Canvas::scaleFactor();
  const eng::Vector2 canvas = eng::Canvas::canvasSize();
  if (rect && scale > 0)
    rect->SetAnchoredPosition({screen.x / scale - canvas.x * 0.5f, screen.y / scale - canvas.y * 0.5f});
  // The missile launched in Update copies this rotation, so it heads for the point under the
  // cross-hair and not parallel to the view.
  bulletSpawnPoint->LookAt(hit.point, Vector3::up());
}

// The camera pitch stored by TouchSwipes goes into the bone's local z, so a pitch of 20 bends it
// by z = 20; x and y keep the values held in `uperBodyRotation`.
void PlayerController::LateUpdate() {
  if (!shootingMode) return;
  uperBodyRotation.z = dumyUperRotation->eulerAngles().x;
  playerUperBody->SetLocalEulerAngles(uperBodyRotation);
}

void PlayerController::GroundShootingMode() {
  if (shootingMode) LeaveAimMode();
  else EnterAimMode();
}

// The follow script goes off before mouse look comes on, so the two never drive the camera
// together, and the camera then jumps straight to the anchor. Horizontal input is taken from the
// walking control because TouchSwipes now sets the body's yaw.
void PlayerController::EnterAimMode() {
  shootingMode = true;
  tpu->takeHorizontalInput = false;
  eng::GameObject& cam = mainCam->gameObject();
  cam.GetComponent<SmoothFollow>()->SetEnabled(false);
  cam.GetComponent<SmoothMouseLook>()->SetEnabled(true);
  eng::Transform& anchor = AimAnchor();
  mainCam->SetPositionAndRotation(anchor.position(), anchor.rotation());
  anime->SetBool("Aim", true);
  touchPannal->SetActive(true);
  crossHair->SetActive(true);
  fireButton->SetActive(true);
  fireModeBtn->GetComponent<eng::Image>()->overrideSprite = overRideSprite;
  gunMesh->SetActive(true);
  // The stored value must be exactly 1 for the button to appear; LeaveAimMode hides it whether or
  // not it was shown.
  if (StoredInt("BazookaUpgraded") == 1) missileButton->SetActive(true);
}

void PlayerController::LeaveAimMode() {
  shootingMode = false;
  tpu->takeHorizontalInput = true;
  eng::GameObject& cam = mainCam->gameObject();
  cam.GetComponent<SmoothMouseLook>()->SetEnabled(false);
  cam.GetComponent<SmoothFollow>()->SetEnabled(true);
  anime->SetBool("Aim", false);
  touchPannal->SetActive(false);
  crossHair->SetActive(false);
  fireButton->SetActive(false);
  fireModeBtn->GetComponent<eng::Image>()->overrideSprite.clear();
  missileButton->SetActive(false);
  gunMesh->SetActive(false);
  // Update polls the fire inputs outside aim mode too, so a button hidden while still pressed has
  // to be let go here, or the gun could keep firing.
  ReleaseOnScreenButton(*fireButton);
  ReleaseOnScreenButton(*missileButton);
  // Puts the cross-hair back in the middle, where the next aim starts until its first ray hit.
  crossHair->transform().SetLocalPosition(Vector3::zero());
  if (auto rect = crossHair->GetComponent<eng::RectTransform>()) rect->SetAnchoredPosition({0, 0});
  // Clears the parked pitch so that the last bend is not carried over into the next aim.
  dumyUperRotation->SetLocalEulerAngles(Vector3::zero());
  bullets->transform().SetLocalEulerAngles(Vector3::zero());
}

// `deadOnce` is true until death and lets the death steps run a single time. The slider is set
// before the clamp: 5 health less 10 damage shows the slider -5, then health becomes 0.
void PlayerController::ReducePlayerHealth(float damage) {
  playerHealth -= damage;
  playerHealthSlider->SetValue(playerHealth);
  if (playerHealth > 0 || !deadOnce) return;
  deadOnce = false;
  playerHealth = 0;
  GameManager& gm = GameManager::instance.Checked();
  gm.gameOver = true;
  // The death steps act on the manager's active player, which must be set, and not on this object
  // directly. Each component is tested first, so one that is absent is skipped.
  eng::GameObject& active = gm.activePlayer.Checked();
  if (auto a = active.GetComponent<eng::Animator>()) a->SetTrigger("Dead");
  if (auto c = active.GetComponent<PlayerController>()) c->SetEnabled(false);
  if (auto c = active.GetComponent<ThirdPersonCharacter>()) c->SetEnabled(false);
  if (auto c = active.GetComponent<ThirdPersonUserControl>()) c->SetEnabled(false);
  gm.DisableShoots();
  // The loss is declared three seconds later, leaving time for the death animation.
  Invoke("CallGameLose", 3.0f);
}

// Runs by name from the delayed call in ReducePlayerHealth, so renaming it means changing that
// string and the Op entry as well.
void PlayerController::CallGameLose() { GameManager::instance->LoseBecause(LossCause::Killed); }

// Uses the audio source found in Start, so both footstep methods need Start to have run.
void PlayerController::LeftFoot() { myAudio->PlayOneShot(leftFootStep); }

void PlayerController::RightFoot() { myAudio->PlayOneShot(rightFootStep); }

// The quoted names are separate from the C++ identifiers: renaming a member does not change the
// name by which data or a delayed call refers to it.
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
      .Field("tpu", &PlayerController::tpu)
      .Field("anime", &PlayerController::anime)
      .Field("layerMask", &PlayerController::layerMask)
      .Field("nextFireTime", &PlayerController::nextFireTime)
      .Field("nextFireTimeSound", &PlayerController::nextFireTimeSound)
      .Field("myAudio", &PlayerController::myAudio)
      .Field("playerHealth", &PlayerController::playerHealth)
      .Field("playerHealthSlider", &PlayerController::playerHealthSlider)
      .Field("deadOnce", &PlayerController::deadOnce)
      .Op("ReducePlayerHealth", &PlayerController::ReducePlayerHealth)
      .Op("GroundShootingMode", &PlayerController::GroundShootingMode)
      .Op("LeftFoot", &PlayerController::LeftFoot)
      .Op("RightFoot", &PlayerController::RightFoot)
      .Op("CallGameLose", &PlayerController::CallGameLose)
      .Op("SetFireValue", &PlayerController::SetFireValue)
      .Op("TouchSwipes", &PlayerController::TouchSwipes);
}

ENG_COMPONENT(PlayerController, 0);

}  // namespace game
