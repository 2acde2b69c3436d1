// The engine's log: info and error lines to standard error, and to a capture
// that tests can read back. The game's own lines are written exactly as given,
// so the capture stores them unadorned; the "error:" prefix is only added on
// standard error. Lines about this machine's devices (the renderer, the sound
// output, game controllers) are kept from the listener, so a trace reads the
// same on any machine, in a window or headless.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error, Device };

// Text from outside (a file, a host message, a path) made safe to quote in a
// one-line message: control bytes become \n, \r, \t or \xNN, and bytes that
// are not valid UTF-8 become \xNN, so quoted text can neither split a line,
// drive a terminal nor break a JSON trace. Valid UTF-8 passes unchanged.
std::string Printable(const std::string& text);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(const std::string& text);
  static void Error(const std::string& text);
  // Echoed and captured like Info, never handed to the listener.
  static void Device(const std::string& text);

  // Capture for tests: every line since the last Clear().
  static const std::vector<LogLine>& Lines();
  static void Clear();
  static bool Contains(const std::string& part);
  static int Count(const std::string& part);

  // Standard error output can be silenced (tests) without losing the capture.
  static void SetEcho(bool echo);

  // Extra listener (the --trace writer); one at a time, empty to remove.
  static void SetListener(std::function<void(const LogLine&)> listener);
};

}  // namespace eng
