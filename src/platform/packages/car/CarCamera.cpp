// Registration of the car camera; the follow comes with its own component work.
#include "platform/packages/car/CarCamera.h"

namespace eng {

void CarCamera::Reflect(ClassBuilder<CarCamera>& b) {
  b.Field("car", &CarCamera::car).Op("ResetCar", &CarCamera::ResetCar);
}

ENG_COMPONENT(CarCamera, 0);

}  // namespace eng
