// Tank engine pitch from speed. The two anchor speeds must differ (scene
// content); the component never starts, stops or mutes the sound.
#include "vehicles/TankSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void TankSound::Start() { myAudio = GetComponent<eng::AudioSource>(); }

void TankSound::Update() {
  const float v = rb->velocity().magnitude();
  myAudio->pitch = minPitch + (v - minVelocity) * (maxPitch - minPitch) / (maxVelocity - minVelocity);
}

void TankSound::Reflect(eng::ClassBuilder<TankSound>& b) {
  b.Field("rb", &TankSound::rb)
      .Field("minPitch", &TankSound::minPitch)
      .Field("maxPitch", &TankSound::maxPitch)
      .Field("minVelocity", &TankSound::minVelocity)
      .Field("maxVelocity", &TankSound::maxVelocity)
      .Field("myAudio", &TankSound::myAudio);
}

ENG_COMPONENT(TankSound, 0);

}  // namespace game
