// Engine note from the helicopter (the parent object): the ratio is clamped
// to 0..1 here, unlike the rotors, because it becomes a volume.
#include "vehicles/HeliSounds.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "vehicles/HeliController.h"

namespace game {

namespace {
constexpr float kPitchOffset = 0.1f;
}

void HeliSounds::Awake() {
  eng::Transform* parent = transform().parent();
  _heli = parent ? eng::Ref<eng::GameObject>(parent->gameObject()) : eng::Ref<eng::GameObject>();
}

void HeliSounds::Update() {
  const float v = std::clamp(_heli->GetComponent<HeliController>()->GetEngineForceValue(), 0.0f, 1.0f);
  _heliEngineForceValue = v;
  eng::AudioSource& source = GetComponent<eng::AudioSource>().Checked();
  source.volume = v;
  source.pitch = v + kPitchOffset;
}

void HeliSounds::Reflect(eng::ClassBuilder<HeliSounds>& b) {
  b.Field("_heliEngineForceValue", &HeliSounds::_heliEngineForceValue).Field("_heli", &HeliSounds::_heli);
}

ENG_COMPONENT(HeliSounds, 0);

}  // namespace game
