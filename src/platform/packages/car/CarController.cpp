// Registration of the car component; driving comes with its own component work.
#include "platform/packages/car/CarController.h"

namespace eng {

void CarController::Reflect(ClassBuilder<CarController>&) {}

ENG_COMPONENT(CarController, 0);

}  // namespace eng
