// Turns the virtual movement axes into a camera-relative move vector every
// physics step and hands it to the character motor. In aim mode the sideways
// axis is ignored and the forward amount is limited, so aiming walks slowly.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace game {

class ThirdPersonCharacter;

class ThirdPersonUserControl : public eng::Component {
 public:
  bool takeHorizontalInput = true;
  eng::Ref<ThirdPersonCharacter> m_Character;
  eng::Ref<eng::Transform> m_Cam;
  eng::Vector3 m_CamForward;
  eng::Vector3 m_Move;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Every awake instance (of any engine): the objects that can be "the
  // player" to an enemy's detection sphere.
  static const std::vector<ThirdPersonUserControl*>& instances();

  static void Reflect(eng::ClassBuilder<ThirdPersonUserControl>& b);
};

}  // namespace game
