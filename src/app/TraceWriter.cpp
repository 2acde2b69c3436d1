// Trace lines are built by hand with escaped strings: the writer stays off
// the game's include path for the JSON library and costs little per frame.
#include "app/TraceWriter.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game {
namespace {

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// `quote` is false for items that are already JSON objects; quoting those would turn them into
// strings. No items gives "[]".
std::string List(const std::vector<std::string>& items, bool quote) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += quote ? Quote(items[i]) : items[i];
  }
  return out + "]";
}

}  // namespace

bool TraceWriter::Open(const std::string& path) {
  // Mode "w" empties an existing trace. On failure `file_` stays null, which turns WriteFrame into
  // a no-op.
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    eng::Log::Error("trace: cannot write " + path);
    return false;
  }
  return true;
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

void TraceWriter::OnStore(const std::string& what, const std::string& key, int value) {
  store_.push_back("{\"op\":" + Quote(what) + ",\"key\":" + Quote(key) + ",\"value\":" + std::to_string(value) + "}");
  // Dropping the stored object's opening brace lets "kind" go in front: {"op":...} becomes
  // {"kind":"store","op":...}. The sequence number is taken now, at the moment of the call, so the
  // entry can later be placed among the engine's own events.
  order_.emplace_back(eng::NextTraceSequence(), "{\"kind\":\"store\"," + store_.back().substr(1));
}

void TraceWriter::OnLog(bool error, const std::string& text) {
  // Kept as raw text, prefix included, because WriteFrame escapes this list when it prints it; the
  // order entry below is escaped at once.
  log_.push_back((error ? "error: " : "") + text);
  order_.emplace_back(eng::NextTraceSequence(), "{\"kind\":\"log\",\"text\":" + Quote(log_.back()) + "}");
}

void TraceWriter::OnHost(const std::string& what, const std::string& target, const std::string& method,
                         const std::string& text) {
  host_.push_back("{\"op\":" + Quote(what) + ",\"target\":" + Quote(target) + ",\"method\":" + Quote(method) +
                  ",\"text\":" + Quote(text) + "}");
  order_.emplace_back(eng::NextTraceSequence(), "{\"kind\":\"host\"," + host_.back().substr(1));
}

void TraceWriter::WriteFrame(eng::Engine& engine, const std::string& sceneName) {
  if (!file_) return;
  const eng::FrameEvents& ev = engine.events();
  char head[160];
  std::snprintf(head, sizeof head, "{\"frame\":%llu,\"time\":%.4f,\"unscaledTime\":%.4f,\"timeScale\":%g,",
                static_cast<unsigned long long>(engine.frameCount()), engine.time(), engine.unscaledTime(),
                static_cast<double>(engine.timeScale()));
  // Only numbers pass through the fixed buffer; names and lists, which can be of any length, are
  // appended to the string.
  std::string line = head;
  line += "\"scene\":" + Quote(sceneName);
  line += ",\"activated\":" + List(ev.activated, true);
  line += ",\"deactivated\":" + List(ev.deactivated, true);
  line += ",\"spawned\":" + List(ev.spawned, true);
  line += ",\"removed\":" + List(ev.removed, true);
  line += ",\"store\":" + List(store_, false);
  line += ",\"log\":" + List(log_, true);
  line += ",\"host\":" + List(host_, false);
  // The engine's events join the reports only here, behind them, so the list is out of order until
  // sorted: reports 5 and 9 followed by event 7 become 5, 7, 9.
  for (const auto& e : ev.ordered)
    order_.emplace_back(e.seq, "{\"kind\":" + Quote(e.kind) + ",\"name\":" + Quote(e.name) + "}");
  std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (auto& [seq, text] : order_) order.push_back(std::move(text));
  line += ",\"order\":" + List(order, false);
  // The values are appended as they stand, so each must already be valid JSON text. The "mission"
  // key is left out of a frame without changes.
  auto changes = mission_.Changes();
  if (!changes.empty()) {
    line += ",\"mission\":{";
    for (size_t i = 0; i < changes.size(); ++i) {
      if (i) line += ",";
      line += Quote(changes[i].first) + ":" + changes[i].second;
    }
    line += "}";
  }
  line += "}\n";
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
  // Emptied only after the line is written, so a report appears in one line only; whatever arrives
  // before the next call belongs to the next line.
  store_.clear();
  log_.clear();
  host_.clear();
  order_.clear();
}

}  // namespace game
