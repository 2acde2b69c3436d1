// The on-foot character's weapons, aim mode, health and death. The mission
// hub tells an on-foot stage by this component and freezes the character's
// rotation every frame while it is the stage; enemies read `deadOnce`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace game {

class ThirdPersonUserControl;

// Holds the settings and running state of the on-foot character together. Nearly all of it is
// public, so other components can read or change a field without passing through a method here.
class PlayerController : public eng::Component {
 public:
  eng::Ref<eng::Transform> mainCam;
  eng::Ref<eng::GameObject> touchPannal;
  eng::Ref<eng::GameObject> crossHair;
  eng::Ref<eng::GameObject> gunMesh;
  eng::Ref<eng::Transform> bulletSpawnPoint;
  eng::Ref<eng::Transform> bulletGunPoint;
  eng::Ref<eng::GameObject> fireButton;
  eng::Ref<eng::Button> fireModeBtn;
  std::string overRideSprite;
  eng::Ref<eng::GameObject> missileButton;
  eng::Ref<eng::Transform> playerUperBody;
  eng::Ref<eng::Transform> dumyUperRotation;
  std::vector<eng::Ref<eng::Transform>> camTargetObject;
  eng::Vector3 uperBodyRotation;
  eng::Ref<eng::ParticleSystem> bullets;
  float fireRate = 5;
  float fireRateSound = 0.2f;
  float missileRate = 2;
  eng::Ref<eng::GameObject> missile;
  float camShakeBackSpeed = 0;
  std::shared_ptr<eng::AudioClip> leftFootStep;
  std::shared_ptr<eng::AudioClip> rightFootStep;
  bool shootingMode = false;
  bool groundShooting = false;
  // Walking takes aim mode from this component's takeHorizontalInput, in both the movement input
  // and the motor. Setting shootingMode alone leaves walking unchanged.
  eng::Ref<ThirdPersonUserControl> tpu;
  eng::Ref<eng::Animator> anime;
  eng::RaycastHit hit;
  // A bit mask of layers: 513 = 512 + 1 sets bits 9 and 0, so it selects layers 9 and 0.
  int layerMask = 513;
  float nextFireTime = 0;
  float nextFireTimeSound = 0;
  eng::Ref<eng::ParticleSystem> bulletFireRate;
  eng::Ref<eng::AudioSource> myAudio;
  float playerHealth = 0;
  eng::Ref<eng::Slider> playerHealthSlider;
  bool deadOnce = true;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // Runs after the frame's Update calls, so SmoothMouseLook has already turned the camera by then.
  void LateUpdate() override;

  void ReducePlayerHealth(float damage);
  void GroundShootingMode();
  void LeftFoot();
  void RightFoot();
  void CallGameLose();
  void SetFireValue();
  void TouchSwipes();

  static void Reflect(eng::ClassBuilder<PlayerController>& b);

 private:
  // Private, so other components can't call the mode switch directly. Writing the public
  // shootingMode flag runs neither of these two methods.
  void EnterAimMode();
  void LeaveAimMode();
  eng::Transform& AimAnchor() const;
};

}  // namespace game
