// Orbit camera with momentum: dragging with the primary pointer button adds
// turning velocity that keeps going after release and dies away at
// `smoothTime`; the wheel zooms, and scenery in `Layermask` between the target
// and the camera pulls the camera in (and it stays in until zoomed out).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class DragMouseOrbit : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float distance = 5;
  float xSpeed = 120;
  float ySpeed = 120;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float distanceMin = 0.5f;
  float distanceMax = 15;
  float smoothTime = 2;
  int Layermask = 0;  // layers that block the view; none until the scene says

  void Start() override;
  void LateUpdate() override;
  static void Reflect(eng::ClassBuilder<DragMouseOrbit>& b);

  float yaw() const { return rotationYAxis; }
  float elevation() const { return rotationXAxis; }

 private:
  float rotationYAxis = 0;
  float rotationXAxis = 0;
  float velocityX = 0;
  float velocityY = 0;
};

}  // namespace game
