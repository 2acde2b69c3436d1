// Log lines go to standard error and into an in-memory capture.
// The capture is bounded so a long headless run cannot grow without limit.
#include "platform/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
constexpr size_t kMaxCaptured = 20000;

struct LogState {
  std::vector<LogLine> lines;
  bool echo = true;
  std::function<void(const LogLine&)> listener;
};

LogState& State() {
  static LogState state;
  return state;
}

void Write(LogLevel level, const std::string& text) {
  LogState& s = State();
  if (s.lines.size() >= kMaxCaptured) {
    s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 2);
  }
  s.lines.push_back({level, text});
  if (s.echo) {
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "", text.c_str());
  }
  if (s.listener) s.listener(s.lines.back());
}
}  // namespace

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }
bool Log::Contains(const std::string& part) { return Count(part) > 0; }
int Log::Count(const std::string& part) {
  int n = 0;
  for (const auto& l : State().lines)
    if (l.text.find(part) != std::string::npos) ++n;
  return n;
}
void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetListener(std::function<void(const LogLine&)> listener) { State().listener = std::move(listener); }

}  // namespace eng
