// Same signed-angle round trip as the elevators, on the z angle; the low
// stop is written as 330 directly.
#include "scene/joysticks.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace game {

using namespace eng;

void joysticks::Update() {
  Transform& t = transform();
  const Vector3 e = t.localEulerAngles();
  const float dt = Time::deltaTime();
  float z = e.z;
  if (Input::GetKey(KeyCode::Z)) z += static_cast<float>(turnSpeed) * dt;
  if (Input::GetKey(KeyCode::X)) z -= static_cast<float>(turnSpeed) * dt;
  const float b = z > 180.0f ? z - 360.0f : z;
  float result;
  if (b > 30.0f) result = 30.0f;
  else if (b < -30.0f) result = 330.0f;
  else if (b < 0.0f) result = b + 360.0f;
  else result = b;
  t.SetLocalEulerAngles(Vector3(e.x, e.y, result));
}

void joysticks::Reflect(ClassBuilder<joysticks>& b) { b.Field("turnSpeed", &joysticks::turnSpeed); }

ENG_COMPONENT(joysticks, 0);

}  // namespace game
