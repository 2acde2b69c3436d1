// A call from an interface element to an operation of a scene component, by
// name, with no argument or one fixed argument — what a scene file writes as
//   {"target": "@/GameManager|GameManager", "op": "PlaneForward", "arg": 1}.
// Targets are object paths resolved when the call happens (absolute "@/A/B",
// or relative to the element: "@.", "@./Child", "@..", "@../Sibling"), so
// spawned copies of an element call into their own copy.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

namespace eng {

class Component;
class GameObject;

struct UIBinding {
  Ref<Component> target;   // set by code; wins over targetPath
  std::string targetPath;  // scene form, without the leading '@' ("/A/B|Class")
  std::string op;
  OpArg arg;               // monostate = no fixed argument
  bool hasArg() const { return !std::holds_alternative<std::monostate>(arg); }
};

// Parses a JSON list of bindings; returns "" or why not.
std::string ParseUIBindings(const std::string& json, std::vector<UIBinding>& out);

// The component a binding calls, seen from `owner`; null (and `why` set)
// when it is not there.
Component* ResolveUIBinding(const UIBinding& b, GameObject& owner, std::string& why);

// Calls every binding; `value` is passed to operations taking a float when
// the binding has no fixed argument (sliders hand their value this way).
// Failures are logged, never thrown. Returns how many calls were made.
int InvokeUIBindings(const std::vector<UIBinding>& bindings, GameObject& owner, const char* what,
                     const float* value = nullptr);

}  // namespace eng
