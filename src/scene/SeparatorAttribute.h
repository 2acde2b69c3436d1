// Editor decoration for tuning fields: a titled separator an inspector draws
// above the field it is attached to. It lives only in the reflection data
// (FieldInfo::annotation); the running game never reads it.
#pragma once

#include <string>

namespace game {

struct SeparatorAttribute {
  std::string title;

  SeparatorAttribute() = default;
  explicit SeparatorAttribute(std::string t) : title(std::move(t)) {}

  // The annotation text stored with the field, so it can be handed straight
  // to ClassBuilder::Field(name, member, SeparatorAttribute("Zoom")).
  static constexpr const char* kPrefix = "Separator:";
  operator std::string() const { return kPrefix + title; }

  // Reads an annotation back (an inspector); false when it is not a separator.
  static bool Parse(const std::string& annotation, SeparatorAttribute& out) {
    const std::string prefix = kPrefix;
    if (annotation.compare(0, prefix.size(), prefix) != 0) return false;
    out.title = annotation.substr(prefix.size());
    return true;
  }
};

}  // namespace game
