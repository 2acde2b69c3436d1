// Applied in Awake with an early execution order: scene objects wake before
// any of them starts, so every target sees its links in its own Start. A
// broken entry is logged with its index and skipped; the rest still apply.
#include "combat/SceneLinks.h"

#include "platform/core/Log.h"

namespace game {

void SceneLinks::Awake() {
  const size_t n = std::min({targets.size(), fields.size(), values.size()});
  if (n != targets.size() || n != fields.size() || n != values.size())
    eng::Log::Error("SceneLinks on '" + gameObject().name() + "': targets, fields and values differ in length");
  for (size_t i = 0; i < n; ++i) {
    eng::Component* target = targets[i].get();
    eng::Component* value = values[i].get();
    const std::string where = "SceneLinks on '" + gameObject().name() + "' entry " + std::to_string(i) + ": ";
    if (!target || !value) {
      eng::Log::Error(where + "target or value is not set");
      continue;
    }
    const eng::FieldInfo* f = target->classInfo().FindField(fields[i]);
    if (!f || f->type != eng::FieldType::Ref || f->isList) {
      eng::Log::Error(where + target->className() + " has no single reference field \"" + fields[i] + "\"");
      continue;
    }
    // A bare object reference arrives as its transform: let the field pick
    // the object or its own component type from the object.
    const bool bareObject = dynamic_cast<eng::Transform*>(value) != nullptr;
    if (!f->refSet(f->address(*target), 0, &value->gameObject(), bareObject ? nullptr : value))
      eng::Log::Error(where + "\"" + fields[i] + "\" cannot hold " + value->className() + " of '" +
                      value->gameObject().name() + "'");
  }
}

void SceneLinks::Reflect(eng::ClassBuilder<SceneLinks>& b) {
  b.Field("targets", &SceneLinks::targets).Field("fields", &SceneLinks::fields).Field("values", &SceneLinks::values);
}

ENG_COMPONENT(SceneLinks, -1000);

}  // namespace game
