// Drag-orbit aiming bound to an interface element's drag event: each drag
// step turns one transform in yaw and another in pitch, a fixed number of
// degrees per screen pixel. Also asks for 60 frames per second, which the
// drag feel is tuned to.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"

namespace game {

class TouchAim : public eng::Component, public eng::IDragHandler {
 public:
  eng::Ref<eng::Transform> objectToRotateH;
  eng::Ref<eng::Transform> objectToRotateV;
  float orbitX = 0, orbitY = 0;
  float minOrbitY = -20, maxOrbitY = 80;
  float smoothing = 0.02f;
  eng::Quaternion orbitRotationH;
  eng::Vector3 orbitRotationV;

  void Start() override;
  void OnDrag(const eng::PointerEventData& e) override;

  static void Reflect(eng::ClassBuilder<TouchAim>& b);
};

}  // namespace game
