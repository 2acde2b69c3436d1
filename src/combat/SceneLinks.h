// Wires references that a template cannot hold: a template may not name
// objects outside itself, so the scene that places the on-foot character sets
// its camera and interface references here, one (target, field, value) per
// entry, when the scene wakes and before any component starts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace game {

class SceneLinks : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Component>> targets;
  std::vector<std::string> fields;
  // An object (its transform) or a component picked with "|Class"; the
  // target field takes the object or its component of the field's type.
  std::vector<eng::Ref<eng::Component>> values;

  void Awake() override;

  static void Reflect(eng::ClassBuilder<SceneLinks>& b);
};

}  // namespace game
