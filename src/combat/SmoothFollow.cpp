// Registration of the follow camera's settings; behaviour comes with its own
// component work.
#include "combat/SmoothFollow.h"

namespace game {

void SmoothFollow::Reflect(eng::ClassBuilder<SmoothFollow>& b) {
  b.Field("target", &SmoothFollow::target)
      .Field("distance", &SmoothFollow::distance)
      .Field("height", &SmoothFollow::height)
      .Field("rotationDamping", &SmoothFollow::rotationDamping)
      .Field("heightDamping", &SmoothFollow::heightDamping);
}

ENG_COMPONENT(SmoothFollow, 0);

}  // namespace game
