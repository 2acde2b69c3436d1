// Runs after every per-frame step so it sees the target where this frame
// left it. A rigid body on the camera keeps its rotation frozen so physics
// never fights the orbit.
#include "scene/MOrbit.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "scene/OrbitMath.h"

namespace game {

using namespace eng;

void MOrbit::Start() {
  const Vector3 e = transform().eulerAngles();
  x = e.y;
  y = orbit::SignedAngle(e.x);
  if (Ref<Rigidbody> rb = GetComponent<Rigidbody>()) rb->constraints |= Rigidbody::FreezeRotation;
}

void MOrbit::LateUpdate() {
  if (!Input::GetMouseButton(0)) return;
  x += Input::GetAxis("Mouse X") * xSpeed * 0.02f;
  y -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
  y = orbit::ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
  const Quaternion rotation = Quaternion::Euler(y, x, 0);
  const Vector3 position = rotation * Vector3(0, 0, -distance) + target->position();
  transform().SetPositionAndRotation(position, rotation);
}

void MOrbit::Reflect(ClassBuilder<MOrbit>& b) {
  b.Field("target", &MOrbit::target)
      .Field("distance", &MOrbit::distance)
      .Field("xSpeed", &MOrbit::xSpeed)
      .Field("ySpeed", &MOrbit::ySpeed)
      .Field("yMinLimit", &MOrbit::yMinLimit)
      .Field("yMaxLimit", &MOrbit::yMaxLimit);
}

ENG_COMPONENT(MOrbit, 0);

}  // namespace game
