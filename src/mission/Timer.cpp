// Countdown: slider maximum and time left come from the level at start; the
// per-frame step keeps the slider on the time left, also in the expiry frame,
// so a player sees the bar empty when the loss dialog opens.
#include "mission/Timer.h"

#include <cmath>

#include "mission/GameManager.h"
#include "platform/core/Time.h"

namespace game {

void Timer::StartTimer(float from) {
  timeSlider->maxValue = from;
  stop = false;
  timeLeft = from;
}

void Timer::Update() {
  if (stop) return;
  timeLeft -= eng::Time::deltaTime();
  minutes = std::floor(timeLeft / 60.0f);
  if (minutes < 0) {
    minutes = 0;
    stop = true;
    GameManager::instance->gameOver = true;
    GameManager::instance->LoseBecause(LossCause::TimeRanOut);
  }
  timeSlider->SetValue(timeLeft);
}

void Timer::Reflect(eng::ClassBuilder<Timer>& b) {
  b.Field("timeLeft", &Timer::timeLeft)
      .Field("stop", &Timer::stop)
      .Field("timeSlider", &Timer::timeSlider)
      .Field("minutes", &Timer::minutes)
      .Op("StartTimer", &Timer::StartTimer);
}

ENG_COMPONENT(Timer, 0);

}  // namespace game
