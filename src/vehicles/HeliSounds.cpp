// Engine note from the helicopter (the parent object): the ratio is clamped
// to 0..1 here, unlike the rotors, because it becomes a volume. A parked
// helicopter's engine starts with force to spare and drains for seconds; it
// stays silent until it is first boarded, from the very first mixed frame.
#include "vehicles/HeliSounds.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "mission/GameManager.h"
#include "vehicles/HeliController.h"

namespace game {

namespace {
constexpr float kPitchOffset = 0.1f;
}

void HeliSounds::Awake() {
  eng::Transform* parent = transform().parent();
  _heli = parent ? eng::Ref<eng::GameObject>(parent->gameObject()) : eng::Ref<eng::GameObject>();
  if (auto source = GetComponent<eng::AudioSource>()) source->volume = 0;
}

void HeliSounds::Update() {
  if (!_boarded && _heli) _boarded = GameManager::IsActiveStage(*_heli);
  const float v = std::clamp(_heli->GetComponent<HeliController>()->GetEngineForceValue(), 0.0f, 1.0f);
  _heliEngineForceValue = v;
  eng::AudioSource& source = GetComponent<eng::AudioSource>().Checked();
  source.volume = _boarded ? v : 0.0f;
  source.pitch = v + kPitchOffset;
}

void HeliSounds::Reflect(eng::ClassBuilder<HeliSounds>& b) {
  b.Field("_heliEngineForceValue", &HeliSounds::_heliEngineForceValue).Field("_heli", &HeliSounds::_heli);
}

ENG_COMPONENT(HeliSounds, 0);

}  // namespace game
