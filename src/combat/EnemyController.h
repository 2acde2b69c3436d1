// Enemy soldier: faces the living player, shoots while the player is inside
// its detection sphere, and reports its death to the objective chain. Stops
// engaging once the player is down.
#pragma once

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace game {

class EnemyController : public eng::Component {
 public:
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::Transform> target;
  eng::Ref<eng::Animator> enemy_Anim;
  float radius = 10;
  eng::Ref<eng::GameObject> bullet;
  eng::Ref<eng::Transform> bulletSpawnLocation;
  float fireRate = 0;
  float fireRateSound = 0;
  float nextFireTime = 0;
  float nextFireTimeSound = 0;
  bool once = true;
  std::shared_ptr<eng::AudioClip> gunSound;
  eng::Ref<eng::AudioSource> audioSource;
  float enemyHealth = 0;
  bool enemyDead = false;

  void Start() override;
  void Update() override;
  void ReduceEnemyHealth(float damage);
  void isPlayerInRadius();
  void LookAtPlayer();
  void StartShooting();

  static void Reflect(eng::ClassBuilder<EnemyController>& b);
};

}  // namespace game
