// Rewrites the label only when the shown second changes, so the text layout
// is not redone every frame.
#include "ui/CountdownLabel.h"

#include <cmath>

#include "mission/Timer.h"
#include "platform/core/Engine.h"

namespace game {

namespace {
long WholeSeconds(float secondsLeft) {
  if (std::isfinite(secondsLeft) && secondsLeft > 0) return static_cast<long>(std::ceil(secondsLeft - 1e-4f));
  return 0;
}
}  // namespace

std::string CountdownLabel::Format(float secondsLeft) {
  const long whole = WholeSeconds(secondsLeft);
  const long minutes = whole / 60, seconds = whole % 60;
  return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

void CountdownLabel::Update() {
  if (!timer || !label) return;
  // The text follows from the shown second and the prefix alone; unchanged
  // both, with the label still holding what was written, there is nothing to do.
  const long whole = WholeSeconds(timer->timeLeft);
  if (label->instanceId() == shownLabel_ && whole == shownWhole_ && prefix == shownPrefix_ &&
      label->text == shownText_)
    return;
  const std::string text = prefix + Format(timer->timeLeft);
  if (label->text != text) label->SetText(text);
  shownLabel_ = label->instanceId();
  shownWhole_ = whole;
  shownPrefix_ = prefix;
  shownText_ = label->text;
}

void CountdownLabel::Reflect(eng::ClassBuilder<CountdownLabel>& b) {
  b.Field("timer", &CountdownLabel::timer).Field("label", &CountdownLabel::label).Field("prefix", &CountdownLabel::prefix);
}

ENG_COMPONENT(CountdownLabel, 0);

}  // namespace game
