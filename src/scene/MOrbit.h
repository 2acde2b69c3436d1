// Orbit camera for viewing a model: while the primary pointer button is held,
// pointer motion turns the camera round `target` at a fixed `distance`.
// Released, it stays where it is even if the target moves.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class MOrbit : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float distance = 10;
  float xSpeed = 250;
  float ySpeed = 120;
  int yMinLimit = -20;
  int yMaxLimit = 80;

  void Start() override;
  void LateUpdate() override;
  static void Reflect(eng::ClassBuilder<MOrbit>& b);

  float yaw() const { return x; }
  float elevation() const { return y; }

 private:
  float x = 0;  // yaw
  float y = 0;  // elevation
};

}  // namespace game
