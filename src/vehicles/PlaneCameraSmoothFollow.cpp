// Plane follow camera: the shared follow step, skipped while there is no
// target (the plane may not exist yet when the camera wakes).
#include "vehicles/PlaneCameraSmoothFollow.h"

#include "mission/CamStats.h"
#include "platform/core/Time.h"
#include "vehicles/FollowStep.h"

namespace game {

// Copies the values once, so later changes to the target's CamStats do nothing until this is
// called again. Unlike FixedUpdate it does not skip a missing target, so the target must be set
// first.
void PlaneCameraSmoothFollow::SetCamStats() {
  const CamStats& stats = target->GetComponent<CamStats>().Checked();
  distance = stats.distance;
  height = stats.height;
  damping = stats.heightDamping;
}

void PlaneCameraSmoothFollow::FixedUpdate() {
  const eng::Transform* t = target.get();
  if (!t) return;
  // The settings are read afresh on each step, so new stats apply from the next one. They are
  // matched by position: distance, height and damping are all floats, and swapping two would still
  // compile.
  FollowStep(transform(), *t, {distance, height, damping, smoothRotation, followBehind, rotationDamping},
             eng::Time::deltaTime());
}

void PlaneCameraSmoothFollow::Reflect(eng::ClassBuilder<PlaneCameraSmoothFollow>& b) {
  b.Field("target", &PlaneCameraSmoothFollow::target)
      .Field("distance", &PlaneCameraSmoothFollow::distance)
      .Field("height", &PlaneCameraSmoothFollow::height)
      .Field("damping", &PlaneCameraSmoothFollow::damping)
      .Field("smoothRotation", &PlaneCameraSmoothFollow::smoothRotation)
      .Field("followBehind", &PlaneCameraSmoothFollow::followBehind)
      .Field("rotationDamping", &PlaneCameraSmoothFollow::rotationDamping)
      .Op("SetCamStats", &PlaneCameraSmoothFollow::SetCamStats);
}

ENG_COMPONENT(PlaneCameraSmoothFollow, 0);

}  // namespace game
