// Character motor. The root-motion step divides by the frame time: a paused
// frame (time scale 0) is skipped, and a velocity that is not finite never
// reaches the body, so a pause can never poison the character's placement.
#include "combat/ThirdPersonCharacter.h"

#include <cmath>

#include "combat/ThirdPersonUserControl.h"
#include "platform/core/Time.h"
#include "platform/input/VirtualInput.h"

namespace game {

using eng::Vector3;

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// The object needs a rigid body and an animator, which Move and OnAnimatorMove use without a test;
// tpu may be absent. Rotation is frozen so that contacts can't tip the character, and Move turns
// the transform itself.
void ThirdPersonCharacter::Start() {
  m_Rigidbody = GetComponent<eng::Rigidbody>();
  m_Animator = GetComponent<eng::Animator>();
  m_Capsule = GetComponent<eng::CapsuleCollider>();
  tpu = GetComponent<ThirdPersonUserControl>();
  m_Rigidbody->constraints |= eng::Rigidbody::FreezeRotation;
}

bool ThirdPersonCharacter::AimMode() const { return tpu && !tpu->takeHorizontalInput; }

void ThirdPersonCharacter::Move(Vector3 move, bool /*crouch*/, bool /*jump*/) {
  // Only long vectors are shortened. Shorter ones keep their length, which is how a partly pushed
  // stick or the aim limit gives a slower walk.
  if (move.magnitude() > 1) move = move.normalized();
  const float moveLength = move.magnitude();
  const Vector3 local = transform().InverseTransformDirection(move);
  // The angle to the wanted direction, in radians. A move straight to the right gives 1.57 with a
  // forward amount of 0, so at 180 and a 0.02 s step the character turns about 5.7 degrees. A zero
  // move gives 0 and no turn.
  m_TurnAmount = std::atan2(local.x, local.z);
  m_ForwardAmount = local.z;

  const float dt = eng::Time::deltaTime();
  const float turnSpeed = eng::Mathf::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
  const float degrees = m_TurnAmount * turnSpeed * dt;
  if (std::isfinite(degrees) && degrees != 0) transform().Rotate(Vector3{0, degrees, 0});

  m_Animator->SetFloat("Forward", m_ForwardAmount, 0.1f, dt);
  m_Animator->SetFloat("Turn", m_TurnAmount, 0.1f, dt);
  // Standing still plays at normal speed, so the multiplier changes only moving animation. In aim
  // mode 0.8 replaces the multiplier.
  if (moveLength == 0) m_Animator->speed = 1;
  else m_Animator->speed = AimMode() ? 0.8f : m_AnimSpeedMultiplier;
}

void ThirdPersonCharacter::OnAnimatorMove() {
  const float dt = eng::Time::deltaTime();
  if (!(dt > 0)) return;
  Vector3 d = m_Animator->deltaPosition() * m_MoveSpeedMultiplier;
  // ThirdPersonUserControl passes on the size of the axis without its sign in aim mode, so the
  // direction is read again here. Pulling back reverses the root motion, and the character backs
  // away while still facing ahead.
  if (AimMode()) d = d * (eng::VirtualInput::GetAxis("Vertical") > 0 ? 0.7f : -0.7f);
  // Dividing the frame's displacement by its time gives a speed: 0.02 units in 0.02 s is 1 unit
  // per second. The body's own vertical speed is kept so that falling goes on.
  const Vector3 velocity{d.x / dt, m_Rigidbody->velocity().y, d.z / dt};
  if (Finite(velocity)) m_Rigidbody->SetVelocity(velocity);
}

void ThirdPersonCharacter::Reflect(eng::ClassBuilder<ThirdPersonCharacter>& b) {
  b.Field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
      .Field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
      .Field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
      .Field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
      .Field("m_TurnAmount", &ThirdPersonCharacter::m_TurnAmount)
      .Field("m_ForwardAmount", &ThirdPersonCharacter::m_ForwardAmount)
      .Op("OnAnimatorMove", &ThirdPersonCharacter::OnAnimatorMove);
}

ENG_COMPONENT(ThirdPersonCharacter, 0);

}  // namespace game
