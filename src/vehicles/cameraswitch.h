// Toggle between two cameras from on-screen buttons: element 0 is the main
// camera, element 1 the other; each operation switches one on and the other off.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace game {

class cameraswitch : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Camera>> cams;

  void camMainMove();
  void camOneMove();

  static void Reflect(eng::ClassBuilder<cameraswitch>& b);
};

}  // namespace game
