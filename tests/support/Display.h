// Tests that open a window need an X display; without one they skip with
// this reason instead of failing, and run for real under with-display.sh.
#pragma once

#include <cstdlib>

namespace testsupport {

inline constexpr const char* kNoDisplay = "no display (run under scripts/with-display.sh)";

inline bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace testsupport
