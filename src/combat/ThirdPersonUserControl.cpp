// Movement input. Without a camera the axes are world axes and no aim limit
// applies: a character placed in a test scene or a cut-scene still walks.
#include "combat/ThirdPersonUserControl.h"

#include <algorithm>
#include <cmath>

#include "combat/ThirdPersonCharacter.h"
#include "platform/input/VirtualInput.h"

namespace game {

using eng::Vector3;

namespace {
// Created on first use, so it is ready whenever the first Awake runs. The pointers don't own the
// components.
std::vector<ThirdPersonUserControl*>& Registry() {
  static std::vector<ThirdPersonUserControl*> all;
  return all;
}
}  // namespace

// This is the live list, not a copy: waking or destroying an instance while looping over it
// invalidates the loop's iterators.
const std::vector<ThirdPersonUserControl*>& ThirdPersonUserControl::instances() { return Registry(); }

void ThirdPersonUserControl::Awake() { Registry().push_back(this); }

// Without this removal the list would keep a pointer to a destroyed component.
void ThirdPersonUserControl::OnDestroy() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ThirdPersonUserControl::Start() { m_Character = GetComponent<ThirdPersonCharacter>(); }

void ThirdPersonUserControl::FixedUpdate() {
  const float h = takeHorizontalInput ? eng::VirtualInput::GetAxis("Horizontal") : 0.0f;
  float v = eng::VirtualInput::GetAxis("Vertical");
  if (m_Cam) {
    const Vector3 f = m_Cam->forward();
    // Flattening shortens the vector: a camera pitched down by 60 degrees leaves a length of 0.5.
    // Normalizing restores it, so looking down doesn't slow the walk.
    m_CamForward = Vector3{f.x, 0, f.z}.normalized();
    // An axis of -1 becomes 0.6, so the character keeps facing the camera's way instead of turning
    // round. ThirdPersonCharacter::OnAnimatorMove puts the backward direction back.
    if (!takeHorizontalInput) v = eng::Mathf::Clamp(std::fabs(v), 0.0f, 0.6f);
    m_Move = m_CamForward * v + m_Cam->right() * h;
  } else {
    m_Move = Vector3::forward() * v + Vector3::right() * h;
  }
  // A full diagonal has a length of about 1.41 here; Move cuts it to 1.
  m_Character->Move(m_Move, false, false);
}

void ThirdPersonUserControl::Reflect(eng::ClassBuilder<ThirdPersonUserControl>& b) {
  b.Field("takeHorizontalInput", &ThirdPersonUserControl::takeHorizontalInput)
      .Field("m_Character", &ThirdPersonUserControl::m_Character)
      .Field("m_Cam", &ThirdPersonUserControl::m_Cam)
      .Field("m_CamForward", &ThirdPersonUserControl::m_CamForward)
      .Field("m_Move", &ThirdPersonUserControl::m_Move);
}

ENG_COMPONENT(ThirdPersonUserControl, 0);

}  // namespace game
