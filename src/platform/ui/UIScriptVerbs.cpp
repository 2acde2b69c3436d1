// Input-script verbs of the interface: "click PATH", "click X Y" and
// "drag X Y DX DY", coordinates in canvas units (1280x720, top-left) like the
// core "mouse" verb. Arguments are checked at load; a path that is not there
// at run time is logged, since scenes change while a script runs.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/InputScript.h"
#include "platform/ui/PointerRouter.h"

namespace eng {
namespace {

bool ParseNumber(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

bool AllNumbers(const std::vector<std::string>& args, std::vector<float>& out) {
  out.clear();
  for (const auto& a : args) {
    float v;
    if (!ParseNumber(a, v)) return false;
    out.push_back(v);
  }
  return true;
}

const bool kRegistered [[maybe_unused]] = [] {
  InputScript::AddVerb(
      "click",
      [](const std::vector<std::string>& args) -> std::string {
        std::vector<float> n;
        if (args.size() == 1) return args[0].empty() ? "click: empty object path" : "";
        if (args.size() == 2) return AllNumbers(args, n) ? "" : "click X Y: X and Y must be numbers";
        return "click takes an object PATH or X Y, got " + std::to_string(args.size()) + " arguments";
      },
      [](const std::vector<std::string>& args) {
        std::vector<float> n;
        if (args.size() == 2 && AllNumbers(args, n)) PointerRouter::ScriptClick({n[0], n[1]});
        else if (args.size() == 1) PointerRouter::ScriptClickPath(args[0]);
      });
  InputScript::AddVerb(
      "drag",
      [](const std::vector<std::string>& args) -> std::string {
        std::vector<float> n;
        if (args.size() != 4) return "drag takes X Y DX DY, got " + std::to_string(args.size()) + " arguments";
        return AllNumbers(args, n) ? "" : "drag X Y DX DY: all four must be numbers";
      },
      [](const std::vector<std::string>& args) {
        std::vector<float> n;
        if (AllNumbers(args, n) && n.size() == 4) PointerRouter::ScriptDrag({n[0], n[1]}, {n[2], n[3]});
      });
  return true;
}();

}  // namespace
}  // namespace eng
