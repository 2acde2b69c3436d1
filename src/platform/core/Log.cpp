// Log lines go to standard error and into an in-memory capture.
// The capture is bounded so a long headless run cannot grow without limit.
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
// Sends log text of three levels through one write routine that stores the line, echoes it when
// asked and passes it on to a listener, all under one mutex. The public calls share a single state
// object, and searches and clearing take the same mutex. Escaping text for quoting is separate and
// touches no shared state.
constexpr size_t kMaxCaptured = 20000;

struct LogState {
  std::mutex mutex;  // a save on a lifecycle thread may log beside the game
  std::vector<LogLine> lines;
  bool echo = true;
  std::function<void(const LogLine&)> listener;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation still finds a ready state.
  static LogState state;
  return state;
}

void Write(LogLevel level, const std::string& text) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // At 20000 lines the oldest 10000 go in one erase, so the cost of shifting the rest is not paid
  // on every write.
  if (s.lines.size() >= kMaxCaptured) {
    s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 2);
  }
  s.lines.push_back({level, text});
  if (s.echo) {
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "", text.c_str());
  }
  // Runs with the mutex held, so a listener must not log or search the log itself: the mutex is
  // not recursive.
  if (s.listener && level != LogLevel::Device) s.listener(s.lines.back());
}
// Length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  unsigned int min = 0, cp = 0;
  // C0 and C1 are left out because they could only start overlong forms. For E2 82 AC, n is 3 and
  // cp grows from 2 to 0x82 to 0x20AC.
  if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, cp = c & 0x07;
  else return 0;
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  char hex[8];
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\r') {
      out += "\\r";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
      out.append(text, i, n);
      i += n;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      // Advances one byte only, so a valid sequence right after a bad byte is still recognised.
      ++i;
    }
  }
  return out;
}

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }
void Log::Device(const std::string& text) { Write(LogLevel::Device, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().lines.clear();
}
bool Log::Contains(const std::string& part) { return Count(part) > 0; }
int Log::Count(const std::string& part) {
  std::lock_guard<std::mutex> lock(State().mutex);
  int n = 0;
  for (const auto& l : State().lines)
    if (l.text.find(part) != std::string::npos) ++n;
  return n;
}
void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetListener(std::function<void(const LogLine&)> listener) { State().listener = std::move(listener); }

}  // namespace eng
