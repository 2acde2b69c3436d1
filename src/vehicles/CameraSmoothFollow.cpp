// Stand-alone follow camera. Its target is required scene content, so a
// missing one stops the step with the engine's missing-reference line.
#include "vehicles/CameraSmoothFollow.h"

#include "mission/CamStats.h"
#include "platform/core/Time.h"
#include "vehicles/FollowStep.h"

namespace game {

void CameraSmoothFollow::Start() { SetCamStats(); }

// Copies the values once, so a later change in CamStats shows only after another call. The
// heightDamping value becomes the damping of the whole position, not of the height alone. Both the
// target and its CamStats must exist.
void CameraSmoothFollow::SetCamStats() {
  const CamStats& stats = target->GetComponent<CamStats>().Checked();
  distance = stats.distance;
  height = stats.height;
  damping = stats.heightDamping;
}

// The settings are rebuilt each step, so new framing takes effect at once. The list is positional
// and must keep the member order of FollowSettings: distance and height are both floats, and
// swapping them would still compile.
void CameraSmoothFollow::FixedUpdate() {
  FollowStep(transform(), target.Checked(), {distance, height, damping, smoothRotation, followBehind, rotationDamping},
             eng::Time::deltaTime());
}

void CameraSmoothFollow::Reflect(eng::ClassBuilder<CameraSmoothFollow>& b) {
  b.Field("target", &CameraSmoothFollow::target)
      .Field("distance", &CameraSmoothFollow::distance)
      .Field("height", &CameraSmoothFollow::height)
      .Field("damping", &CameraSmoothFollow::damping)
      .Field("smoothRotation", &CameraSmoothFollow::smoothRotation)
      .Field("followBehind", &CameraSmoothFollow::followBehind)
      .Field("rotationDamping", &CameraSmoothFollow::rotationDamping)
      .Op("SetCamStats", &CameraSmoothFollow::SetCamStats);
}

ENG_COMPONENT(CameraSmoothFollow, 0);

}  // namespace game
