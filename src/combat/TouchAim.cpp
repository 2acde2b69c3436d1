// Drag orbit. Pitch reads back in 0..360 from the engine, so a start tilted
// slightly up (350) is pulled to the lower limit by the first drag; yaw is
// left unbounded on purpose (full turns are fine for a heading).
#include "combat/TouchAim.h"

#include "platform/core/Application.h"

namespace game {

void TouchAim::Start() {
  eng::Application::SetTargetFrameRate(60);
  orbitX = objectToRotateH->localEulerAngles().y;
  orbitY = objectToRotateV->localEulerAngles().x;
}

void TouchAim::OnDrag(const eng::PointerEventData& e) {
  orbitX += e.delta.x * smoothing;
  orbitY = eng::Mathf::Clamp(orbitY - e.delta.y * smoothing, minOrbitY, maxOrbitY);
  orbitRotationH = eng::Quaternion::Euler(0, orbitX, 0);
  objectToRotateH->SetRotation(orbitRotationH);
  const eng::Vector3 v = objectToRotateV->eulerAngles();
  orbitRotationV = {orbitY, v.y, v.z};
  objectToRotateV->SetEulerAngles(orbitRotationV);
}

void TouchAim::Reflect(eng::ClassBuilder<TouchAim>& b) {
  b.Field("objectToRotateH", &TouchAim::objectToRotateH)
      .Field("objectToRotateV", &TouchAim::objectToRotateV)
      .Field("orbitX", &TouchAim::orbitX)
      .Field("orbitY", &TouchAim::orbitY)
      .Field("minOrbitY", &TouchAim::minOrbitY)
      .Field("maxOrbitY", &TouchAim::maxOrbitY)
      .Field("smoothing", &TouchAim::smoothing);
}

ENG_COMPONENT(TouchAim, 0);

}  // namespace game
