// Car follow camera. It moves in the frame step after physics, damped by the
// frame time, and frames the car by its heading only: a car pitching over a
// ramp or leaning in a turn should not tip the view.
#include "platform/packages/car/CarCamera.h"

#include <cmath>

#include "platform/core/Time.h"

namespace eng {

namespace {

Vector3 FlatHeading(const Transform& c) {
  Vector3 f = c.forward();
  f.y = 0;
  if (f.sqrMagnitude() < 1e-6f) {  // nose straight up or down: use the roof
    f = c.up();
    f.y = 0;
  }
  return f.sqrMagnitude() < 1e-6f ? Vector3::forward() : f.normalized();
}

// Cameras that were ever enabled; handles go empty when a camera is removed,
// so a camera of an earlier engine (tests run many) is never touched.
std::vector<Ref<CarCamera>>& Cameras() {
  static std::vector<Ref<CarCamera>> list;
  return list;
}

}  // namespace

void CarCamera::OnEnable() {
  auto& list = Cameras();
  std::erase_if(list, [this](const Ref<CarCamera>& c) { return !c || c.get() == this; });
  list.emplace_back(this);
}

Vector3 CarCamera::WantedPosition(const Transform& c) const {
  return c.position() - FlatHeading(c) * distance + Vector3::up() * height;
}

void CarCamera::ResetCar() {
  car = pendingCar_;
  Transform* c = car.get();
  if (!c) return;
  if (Vector3::Distance(transform().position(), c->position()) > snapDistance) {
    const Vector3 at = WantedPosition(*c);
    transform().SetPositionAndRotation(
        at, Quaternion::LookRotation(c->position() + Vector3::up() * lookHeight - at, Vector3::up()));
  }
}

bool CarCamera::IsFollowed(const Transform& t) {
  for (const auto& cam : Cameras())
    if (cam && cam->isLive() && cam->car.get() == &t) return true;
  return false;
}

void CarCamera::LateUpdate() {
  Transform* c = car.get();
  if (!c) return;
  const float dt = Time::deltaTime();
  Transform& self = transform();
  const Vector3 pos = Vector3::Lerp(self.position(), WantedPosition(*c), dt * positionDamping);
  const Vector3 look = c->position() + Vector3::up() * lookHeight - pos;
  Quaternion rot = self.rotation();
  if (look.sqrMagnitude() > 1e-6f)
    rot = Quaternion::Slerp(rot, Quaternion::LookRotation(look, Vector3::up()), dt * rotationDamping);
  self.SetPositionAndRotation(pos, rot);
}

void CarCamera::Reflect(ClassBuilder<CarCamera>& b) {
  b.Field("car", &CarCamera::car)
      .Field("distance", &CarCamera::distance)
      .Field("height", &CarCamera::height)
      .Field("lookHeight", &CarCamera::lookHeight)
      .Field("positionDamping", &CarCamera::positionDamping)
      .Field("rotationDamping", &CarCamera::rotationDamping)
      .Field("snapDistance", &CarCamera::snapDistance)
      .Op("ResetCar", &CarCamera::ResetCar);
}

ENG_COMPONENT(CarCamera, 0);

}  // namespace eng
