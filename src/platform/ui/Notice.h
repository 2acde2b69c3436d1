// A short message over everything else on screen, such as a scene that would
// not load. Built in code, so any screen can show one without planning for it
// in its scene file, and gone by itself after a few seconds of real time, so
// it also clears while the game is paused behind it.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace eng {

template <class C> class ClassBuilder;

class Notice : public Component {
 public:
  static constexpr float kDefaultSeconds = 5.0f;

  float secondsLeft = kDefaultSeconds;

  // Shows `text` centred on its own canvas, above every other canvas; a new
  // notice replaces the one on screen. Needs a running engine.
  static void Show(const std::string& text, float seconds = kDefaultSeconds);
  // The text on screen, "" when none (tests, the trace).
  static std::string current();

  void Update() override;

  static void Reflect(ClassBuilder<Notice>& b);
};

}  // namespace eng
