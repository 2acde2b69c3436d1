// Camera toggle bound to buttons in the scene. Both cameras are required
// scene content; a missing one stops the call with the engine's log line.
#include "vehicles/cameraswitch.h"

namespace game {

namespace {
eng::Camera& Cam(const std::vector<eng::Ref<eng::Camera>>& cams, size_t i) {
  if (i >= cams.size()) throw eng::MissingReference("cams has no entry " + std::to_string(i));
  return cams[i].Checked();
}
}  // namespace

void cameraswitch::camMainMove() {
  Cam(cams, 0).SetEnabled(true);
  Cam(cams, 1).SetEnabled(false);
}

void cameraswitch::camOneMove() {
  Cam(cams, 0).SetEnabled(false);
  Cam(cams, 1).SetEnabled(true);
}

void cameraswitch::Reflect(eng::ClassBuilder<cameraswitch>& b) {
  b.Field("cams", &cameraswitch::cams).Op("camMainMove", &cameraswitch::camMainMove).Op("camOneMove", &cameraswitch::camOneMove);
}

ENG_COMPONENT(cameraswitch, 0);

}  // namespace game
