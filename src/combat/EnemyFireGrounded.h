// Stationary gunner with a floating health bar: engages while the player is
// within a squared-distance limit, turns only about the vertical, and on death
// explodes, drops its collider and is removed. It never reads the player's
// state and does not report to the objective chain.
#pragma once

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

namespace game {

class EnemyFireGrounded : public eng::Component {
 public:
  eng::Ref<eng::GameObject> bullet;
  eng::Ref<eng::Transform> bulletSpawnLocation;
  float fireRate = 0;
  float fireRateSound = 0;
  std::shared_ptr<eng::AudioClip> gunSound;
  float maxRange = 0;
  eng::Ref<eng::Transform> target;
  float enemyHealth = 0;
  eng::Ref<eng::GameObject> mainCanvas;
  eng::Ref<eng::Slider> healthSlider;
  eng::Ref<eng::GameObject> blast;
  bool startFire = false;
  float nextFireTime = 0;
  float nextFireTimeSound = 0;
  eng::Ref<eng::AudioSource> audioSource;
  eng::Ref<eng::Animator> anime;
  eng::Vector3 playerPos;
  bool isInRange = false;
  bool dead = false;
  bool triggerAnime = true;

  void Start() override;
  void Update() override;
  void ReduceEnemyHealth(float damage);
  void StartAnimation();
  void StopAnimation();

  static void Reflect(eng::ClassBuilder<EnemyFireGrounded>& b);
};

}  // namespace game
