// Engine sound of a car: above walking pace a driving note whose pitch rises
// with speed; at or below it the driving note is muted and a separate idle
// sound object is switched on.
#pragma once

#include "platform/core/Engine.h"

namespace eng {
class AudioSource;
class Rigidbody;
}  // namespace eng

namespace game {

class CarSound : public eng::Component {
 public:
  eng::Ref<eng::GameObject> idleAudio;
  eng::Ref<eng::Rigidbody> rb;

  void Start() override;
  void Update() override;
  static void Reflect(eng::ClassBuilder<CarSound>& b);

 private:
  eng::Ref<eng::AudioSource> myAudio;
};

}  // namespace game
