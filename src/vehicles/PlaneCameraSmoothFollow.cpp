// Registration of the plane camera's settings; behaviour comes with its own
// component work.
#include "vehicles/PlaneCameraSmoothFollow.h"

namespace game {

void PlaneCameraSmoothFollow::Reflect(eng::ClassBuilder<PlaneCameraSmoothFollow>& b) {
  b.Field("target", &PlaneCameraSmoothFollow::target)
      .Field("distance", &PlaneCameraSmoothFollow::distance)
      .Field("height", &PlaneCameraSmoothFollow::height)
      .Field("damping", &PlaneCameraSmoothFollow::damping)
      .Field("smoothRotation", &PlaneCameraSmoothFollow::smoothRotation)
      .Field("followBehind", &PlaneCameraSmoothFollow::followBehind)
      .Field("rotationDamping", &PlaneCameraSmoothFollow::rotationDamping);
}

ENG_COMPONENT(PlaneCameraSmoothFollow, 0);

}  // namespace game
