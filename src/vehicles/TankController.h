// The tank stage: four held buttons drive and steer it through its wheel
// colliders (elements 0 and 1 steer), a fifth fires missiles from a spawn
// point behind the shared weapon cooldown, with a short camera shake. A parked
// tank (not the mission's current stage) holds still and fires nothing.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace eng {
class Rigidbody;
class WheelCollider;
}  // namespace eng

namespace game {

class TankController : public eng::Component {
 public:
  std::vector<eng::Ref<eng::WheelCollider>> tankWheels;
  eng::Ref<eng::Transform> mainCam;  // unset: the camera tagged "MainCamera" when enabled
  eng::Ref<eng::Transform> missleSpawnPoint;
  float missileRate = 2.0f;
  float moveSpeed = 500.0f;
  float steerAngle = 50.0f;
  eng::Ref<eng::GameObject> missile;
  float missileSpeedAdjustment = 1.0f;

  eng::GameObject* lastMissile() const { return spawnedMissile.get(); }
  float fireMark() const { return nextFireTime; }

  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;

  static void Reflect(eng::ClassBuilder<TankController>& b);

 private:
  eng::Ref<eng::Rigidbody> rb;
  bool throttle = false;
  bool reverse = false;
  bool steerRight = false;
  bool steerLeft = false;
  eng::Ref<eng::GameObject> spawnedMissile;
  float nextFireTime = 0;
};

}  // namespace game
