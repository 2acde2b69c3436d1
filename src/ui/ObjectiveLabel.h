// The active objective's short text on the mission screen ("2/5  Destroy the
// fuel containers"), shown once the briefing has closed and until the mission
// ends. It only reads the hub, so the chain keeps its own rules; it sits on an
// object that stays live and shows or hides its `bar` child.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class ObjectiveLabel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> bar;       // shown while there is a line to show
  eng::Ref<eng::Text> label;           // the line itself
  eng::Ref<eng::GameObject> briefing;  // the mission dialog: nothing shows while it is open

  void Update() override;

  // The line for objective `index` (from 0) of `count` with its text; empty
  // text gives an empty line.
  static std::string Format(int index, int count, const std::string& text);
  // The same, written over `out` (whose buffer is reused).
  static void FormatInto(std::string& out, int index, int count, const std::string& text);

  static void Reflect(eng::ClassBuilder<ObjectiveLabel>& b);

 private:
  std::string line_;  // this frame's line, its buffer kept between frames
};

}  // namespace game
