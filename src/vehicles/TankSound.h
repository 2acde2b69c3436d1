// Engine note of the tank: pitch as a straight line through two anchor
// speeds, unclamped, so the note keeps rising past the top anchor.
#pragma once

#include "platform/core/Engine.h"

namespace eng {
class AudioSource;
class Rigidbody;
}  // namespace eng

namespace game {

class TankSound : public eng::Component {
 public:
  eng::Ref<eng::Rigidbody> rb;
  float minPitch = 0;
  float maxPitch = 0;
  float minVelocity = 0;
  float maxVelocity = 0;

  void Start() override;
  void Update() override;
  static void Reflect(eng::ClassBuilder<TankSound>& b);

 private:
  eng::Ref<eng::AudioSource> myAudio;
};

}  // namespace game
