// The countdown as a player reads it: minutes and seconds written into a
// label (the time bar alone says "some left", not "how much"). It only reads
// the countdown, so the countdown keeps its own rules.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class Timer;

class CountdownLabel : public eng::Component {
 public:
  eng::Ref<Timer> timer;
  eng::Ref<eng::Text> label;
  std::string prefix = "TIME ";

  void Update() override;

  // "m:ss" of the seconds left, rounded up so the label reaches 0:00 when the
  // time runs out and shows the whole allowance before it starts; below zero
  // reads 0:00.
  static std::string Format(float secondsLeft);

  static void Reflect(eng::ClassBuilder<CountdownLabel>& b);

 private:
  // What was last written, so a frame in the same second builds no text.
  std::uint64_t shownLabel_ = 0;  // instance id of the label written to
  long shownWhole_ = -1;
  std::string shownPrefix_, shownText_;
};

}  // namespace game
