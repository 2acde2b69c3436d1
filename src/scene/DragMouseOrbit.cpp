// The obstruction test runs from the target to where the camera was last
// frame, and its pull-in is kept in `distance`, so the camera does not spring
// back out the moment the obstacle leaves the line of sight.
#include "scene/DragMouseOrbit.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "scene/OrbitMath.h"
#include "scene/SeparatorAttribute.h"

namespace game {

using namespace eng;

void DragMouseOrbit::Start() {
  // The starting orbit is taken from how the camera was placed in the scene, so the first
  // LateUpdate continues from that facing.
  const Vector3 e = transform().eulerAngles();
  rotationYAxis = e.y;
  rotationXAxis = orbit::SignedAngle(e.x);
  if (Ref<Rigidbody> rb = GetComponent<Rigidbody>()) rb->constraints |= Rigidbody::FreezeRotation;
}

void DragMouseOrbit::LateUpdate() {
  if (!target) return;
  if (Input::GetMouseButton(0)) {
    // Each frame of dragging adds to the velocities rather than setting the angles. Yaw alone is
    // scaled by distance: at distance 5 and xSpeed 120, an axis reading of 1 adds 120 * 1 * 5 *
    // 0.02 = 12 degrees per frame, while elevation gains 2.4.
    velocityX += xSpeed * Input::GetAxis("Mouse X") * distance * 0.02f;
    velocityY += ySpeed * Input::GetAxis("Mouse Y") * 0.02f;
  }
  // Outside the button test, so leftover velocity keeps turning the camera after release.
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = orbit::ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  const Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);

  distance = Mathf::Clamp(distance - Input::GetAxis("Mouse ScrollWheel") * 5.0f, distanceMin, distanceMax);

  const Vector3 targetPos = target->position();
  RaycastHit hit;
  if (Physics::Linecast(targetPos, transform().position(), hit, Layermask)) distance -= hit.distance;

  // Backing off along the rotated z axis keeps the target straight ahead of the camera; with no
  // rotation and distance 5 it sits at the target's z minus 5.
  const Vector3 position = rotation * Vector3(0, 0, -distance) + targetPos;
  transform().SetPositionAndRotation(position, rotation);

  const float dt = Time::deltaTime();
  // Damping follows the move, so this frame turned at full velocity. With smoothTime 2 and a 0.02
  // s frame, 4% is lost.
  velocityX = Mathf::Lerp(velocityX, 0, dt * smoothTime);
  velocityY = Mathf::Lerp(velocityY, 0, dt * smoothTime);
}

void DragMouseOrbit::Reflect(ClassBuilder<DragMouseOrbit>& b) {
  using D = DragMouseOrbit;
  b.Field("target", &D::target)
      .Field("distance", &D::distance)
      .Field("xSpeed", &D::xSpeed, SeparatorAttribute("Speed"))
      .Field("ySpeed", &D::ySpeed)
      .Field("yMinLimit", &D::yMinLimit, SeparatorAttribute("Elevation"))
      .Field("yMaxLimit", &D::yMaxLimit)
      .Field("distanceMin", &D::distanceMin, SeparatorAttribute("Zoom"))
      .Field("distanceMax", &D::distanceMax)
      .Field("smoothTime", &D::smoothTime)
      .Field("Layermask", &D::Layermask);
}

ENG_COMPONENT(DragMouseOrbit, 0);

}  // namespace game
