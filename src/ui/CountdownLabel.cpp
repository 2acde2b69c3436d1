// Rewrites the label only when the shown second changes, so the text layout
// is not redone every frame.
#include "ui/CountdownLabel.h"

#include <cmath>

#include "mission/Timer.h"
#include "platform/core/Engine.h"

namespace game {

std::string CountdownLabel::Format(float secondsLeft) {
  long whole = 0;
  if (std::isfinite(secondsLeft) && secondsLeft > 0) whole = static_cast<long>(std::ceil(secondsLeft - 1e-4f));
  const long minutes = whole / 60, seconds = whole % 60;
  return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

void CountdownLabel::Update() {
  if (!timer || !label) return;
  const std::string text = prefix + Format(timer->timeLeft);
  if (label->text != text) label->SetText(text);
}

void CountdownLabel::Reflect(eng::ClassBuilder<CountdownLabel>& b) {
  b.Field("timer", &CountdownLabel::timer).Field("label", &CountdownLabel::label).Field("prefix", &CountdownLabel::prefix);
}

ENG_COMPONENT(CountdownLabel, 0);

}  // namespace game
