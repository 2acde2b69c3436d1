// Identity and liveness shared by objects and components, and readable type
// names for log lines.
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

namespace eng {

namespace {
std::atomic<std::uint32_t> g_nextId{1};
}

Object::Object() : life_(new detail::Life()), id_(g_nextId++) {}

Object::~Object() { life_->alive = false; }

const std::string& Object::name() const {
  static const std::string none;
  return none;
}

std::string TypeName(const std::type_info& info) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : info.name();
  std::free(demangled);
  // Log lines name classes the way game code spells them.
  if (name.rfind("eng::", 0) == 0) name = name.substr(5);
  return name;
}

}  // namespace eng
