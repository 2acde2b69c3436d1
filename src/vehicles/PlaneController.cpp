// Registration of the plane's tuning fields; behaviour comes with its own
// component work. Ordered after the mission hub, which it reads at start.
#include "vehicles/PlaneController.h"

namespace game {

void PlaneController::Reflect(eng::ClassBuilder<PlaneController>& b) {
  b.Field("planeBody", &PlaneController::planeBody)
      .Field("rotationSpeedH", &PlaneController::rotationSpeedH)
      .Field("rotationSpeedV", &PlaneController::rotationSpeedV)
      .Field("moveSpeed", &PlaneController::moveSpeed)
      .Field("tiltBackSpeed", &PlaneController::tiltBackSpeed)
      .Field("tiltSpeedMesh", &PlaneController::tiltSpeedMesh)
      .Field("tiltBackSpeedMesh", &PlaneController::tiltBackSpeedMesh)
      .Field("takeOffSpeed", &PlaneController::takeOffSpeed)
      .Field("steerSpeed", &PlaneController::steerSpeed)
      .Field("maxMeshTilt", &PlaneController::maxMeshTilt)
      .Field("maxVerticalAngle", &PlaneController::maxVerticalAngle)
      .Field("planeHealth", &PlaneController::planeHealth)
      .Field("layerMask", &PlaneController::layerMask)
      .Field("forwardInput", &PlaneController::forwardInput)
      .Field("takeVerticalInput", &PlaneController::takeVerticalInput)
      .Field("takeHorizontalInput", &PlaneController::takeHorizontalInput)
      .Field("isGrounded", &PlaneController::isGrounded)
      .Field("deadOnce", &PlaneController::deadOnce);
}

ENG_COMPONENT(PlaneController, 0);

}  // namespace game
