// Character motor: turns a move vector into heading changes and animation
// parameters, and takes the animation's root motion as the rigid body's
// horizontal velocity, so the feet and the ground speed always agree.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

class ThirdPersonUserControl;

class ThirdPersonCharacter : public eng::Component {
 public:
  float m_MovingTurnSpeed = 360;
  float m_StationaryTurnSpeed = 180;
  float m_MoveSpeedMultiplier = 1;
  float m_AnimSpeedMultiplier = 1;
  eng::Ref<eng::Rigidbody> m_Rigidbody;
  eng::Ref<eng::Animator> m_Animator;
  eng::Ref<eng::CapsuleCollider> m_Capsule;
  eng::Ref<ThirdPersonUserControl> tpu;
  float m_TurnAmount = 0;
  float m_ForwardAmount = 0;

  void Start() override;
  // Both flags are accepted for the motor's usual shape and have no effect.
  void Move(eng::Vector3 move, bool crouch, bool jump);
  // Root motion of the animator's latest update (the animator then leaves the
  // object where it is).
  void OnAnimatorMove();

  static void Reflect(eng::ClassBuilder<ThirdPersonCharacter>& b);

 private:
  bool AimMode() const;
};

}  // namespace game
