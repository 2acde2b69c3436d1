// A patrol: walks its object (a squad parent carrying its soldiers) round a
// loop of waypoints at a walking pace, pausing at each, so a player must time
// a crossing rather than learn one safe spot. It stops for good once one of
// its soldiers has the player in range (their animator's bool `alertBool`),
// leaving the fight to the soldiers; moving them is all it does.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class Patrol : public eng::Component {
 public:
  std::vector<eng::Vector3> waypoints;      // world points, walked in order and round again
  float speed = 1.6f;                       // metres per second
  float pause = 2.0f;                       // seconds at each waypoint
  std::string alertBool = "PlayerInRange";  // a soldier that has seen the player sets it
  std::string walkBool;                     // set on the soldiers while walking, when named

  void Start() override;
  void Update() override;
  bool halted() const { return halted_; }
  int heading() const { return next_; }  // index of the waypoint being walked to

  static void Reflect(eng::ClassBuilder<Patrol>& b);

 private:
  void SetWalking(bool on);
  // The rig's animators, looked up once (Update reads them every frame);
  // those on inactive parts are skipped where they are used, as a fresh
  // look-up would skip them.
  const std::vector<eng::Ref<eng::Animator>>& Animators();
  std::vector<eng::Ref<eng::Animator>> animators_;
  bool animatorsFound_ = false;
  int next_ = 0;
  float waitLeft_ = 0;
  bool halted_ = false;
  bool walking_ = false;
};

}  // namespace game
