// The helicopter's gun and its two rocket launchers. Shots are rays: what
// they hit is pushed after a delay that stands for the flight time, and
// rockets also throw every body around the impact. Nothing is damaged; the
// weapons only push.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace game {

class HeliWeapons : public eng::Component {
 public:
  // 0 the gun, 1 the right rocket launcher, 2 the left one.
  std::vector<eng::Ref<eng::GameObject>> WeaponsPivot;
  int Rockets = 0;
  int Bullets = 0;
  float RocketReloadTime = 0;
  float BulletReloadTime = 0;

  void Awake() override;
  void Update() override;

  bool nextRocketRight() const { return _rightRocketSide; }

  static void Reflect(eng::ClassBuilder<HeliWeapons>& b);

 private:
  void FireGun();
  void FireRocket();
  eng::GameObject& Pivot(size_t index) const;
  eng::Routine BulletFlight(eng::Ref<eng::GameObject> target, float delay);
  eng::Routine RocketFlight(eng::Vector3 point, eng::Ref<eng::GameObject> target, float delay);

  float _curRocketReload = 0;
  float _curBulletReload = 0;
  bool _rightRocketSide = false;
  eng::Ref<eng::GameObject> _heli;
};

}  // namespace game
