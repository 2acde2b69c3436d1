// A keyboard or gamepad shortcut for an on-screen button: pressing what is
// bound to `buttonName` (or a scripted hand on it) clicks the button on this
// object, so the desktop reaches the same scene binding the touch does, and
// only while that button is shown.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace game {

class ButtonShortcut : public eng::Component {
 public:
  std::string buttonName;

  void Update() override;

  static void Reflect(eng::ClassBuilder<ButtonShortcut>& b);
};

}  // namespace game
