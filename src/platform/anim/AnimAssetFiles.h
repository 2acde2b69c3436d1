// Where clip and controller files live and how a name from data is turned
// into one: only plain relative names below assets/anim/, so a scene value
// can never reach outside the assets folder.
#pragma once

#include <string>

namespace eng::anim_detail {

// Reads assets/anim/<name> (".json" added when missing). False and `error`
// set when the name is not allowed or the file cannot be read.
bool ReadAnimFile(const std::string& name, std::string& text, std::string& error);

}  // namespace eng::anim_detail
