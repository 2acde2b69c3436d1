// The mission countdown. It runs on scaled frame time so the dialogs that
// freeze the game (time scale 0) freeze it too, and it reports expiry to the
// mission hub once, in the frame the time left drops below zero.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

namespace game {

class Timer : public eng::Component {
 public:
  float timeLeft = 300;
  bool stop = true;
  eng::Ref<eng::Slider> timeSlider;

  void StartTimer(float from);
  void Update() override;

  static void Reflect(eng::ClassBuilder<Timer>& b);

 private:
  float minutes = 0;  // expiry is tested on whole minutes, so -0.5 s already counts
};

}  // namespace game
