// Works on the stored euler x angle (0..360), read back as signed to clamp
// and written back as 0..360 again, so negative tilts show as 330 and so on.
#include "scene/elevators.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace game {

using namespace eng;

void elevators::Update() {
  Transform& t = transform();
  const Vector3 e = t.localEulerAngles();
  const float dt = Time::deltaTime();
  float x = e.x;
  if (Input::GetKey(KeyCode::A)) x -= static_cast<float>(turnSpeed) * dt;
  if (Input::GetKey(KeyCode::S)) x += static_cast<float>(turnSpeed) * dt;
  const float b = x > 180.0f ? x - 360.0f : x;
  float result;
  if (b > 40.0f) {
    result = 40.0f;
  } else {
    result = std::max(b, static_cast<float>(angle));
    if (result < 0.0f) result += 360.0f;
  }
  t.SetLocalEulerAngles(Vector3(result, e.y, e.z));
}

void elevators::Reflect(ClassBuilder<elevators>& b) {
  b.Field("turnSpeed", &elevators::turnSpeed).Field("angle", &elevators::angle);
}

ENG_COMPONENT(elevators, 0);

}  // namespace game
