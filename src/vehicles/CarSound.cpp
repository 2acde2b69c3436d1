// Car engine sound, recomputed every frame with no hysteresis: the switch
// speed of 2 counts as idle. The idle pitch is left where driving put it.
#include "vehicles/CarSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
constexpr float kIdleSpeed = 2.0f;
}

void CarSound::Start() { myAudio = GetComponent<eng::AudioSource>(); }

void CarSound::Update() {
  const float v = rb->velocity().magnitude();
  if (v > kIdleSpeed) {
    myAudio->pitch = (v * 0.6f) / 20.0f + 1.0f;
    myAudio->mute = false;
    idleAudio->SetActive(false);
  } else {
    idleAudio->SetActive(true);
    myAudio->mute = true;
  }
}

void CarSound::Reflect(eng::ClassBuilder<CarSound>& b) {
  b.Field("idleAudio", &CarSound::idleAudio).Field("rb", &CarSound::rb).Field("myAudio", &CarSound::myAudio);
}

ENG_COMPONENT(CarSound, 0);

}  // namespace game
