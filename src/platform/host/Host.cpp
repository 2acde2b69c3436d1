// Host choice, the desktop stand-ins and the message delivery into the
// scene. Everything here runs on the main thread, like the engine, so the
// state is plain statics without locks (messages from other threads wait in
// HostInbox).
#include "platform/host/Host.h"

#include <fstream>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/host/JavaHost.h"
#include "platform/input/InputScript.h"

namespace eng {

namespace {

// Turns a setting string into a host kind, makes host objects of that kind and carries messages
// the other way into scene components. Configure fills the state held by S(), and CreateObject
// picks the object class from it, so objects already made keep theirs when the setting changes.
// Outgoing calls pass through HostObject::Call to the object's DoCall; incoming ones pass through
// DeliverMessage, which checks the exposed operations. Creations, calls and deliveries are
// reported to one observer through Notify.
enum class Kind { None, LogFile, Test, Jni };

struct HostState {
  Kind kind = Kind::None;
  std::string setting = "none";
  std::string logPath;
  std::string settingClass;  // of "jni:CLASS"
  std::string bridgeClass;
  bool bridgeClassRead = false;
  std::set<std::pair<std::string, std::string>> exposed;
  Host::Observer observer;
  std::vector<TestHost::Call> testCalls;
  int testCreated = 0;
  bool testCreationFails = false;
};

// Built on first use, so code running during static initialisation can reach it in any order.
HostState& S() {
  static HostState s;
  return s;
}

void Notify(const std::string& what, const std::string& target, const std::string& method, const std::string& text) {
  if (S().observer) S().observer(what, target, method, text);
}

}  // namespace

std::string Host::OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Escaping the backslash itself keeps a typed backslash followed by n distinct from a real
      // line break.
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // control characters. As it is, UTF-8 text goes through unchanged.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          // High digit first: the byte 0x1b gives 1, then b.
          out += hex[(ch >> 4) & 0xf];
          out += hex[ch & 0xf];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

namespace {

class LogFileObject final : public HostObject {
 public:
  LogFileObject(std::string className, std::string path) : HostObject(std::move(className)), path_(std::move(path)) {}
  bool DoCall(const std::string& method, const std::vector<std::string>& args, std::string& error) override {
    if (method != "invoke" || args.size() != 1) {
      error = className() + " has no method " + method + " taking " + std::to_string(args.size()) + " string(s)";
      return false;
    }
    // Opened per line: every string is on disk before the call returns,
    // even if the game is killed right after.
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << Host::OneLine(args[0]) << '\n';
    out.flush();
    // One test covers a failed open, write or flush, since each leaves the stream in a failed
    // state.
    if (!out) {
      error = "cannot append to " + path_;
      return false;
    }
    return true;
  }

 private:
  std::string path_;
};

class TestObject final : public HostObject {
 public:
  explicit TestObject(std::string className) : HostObject(std::move(className)) {}
  bool DoCall(const std::string& method, const std::vector<std::string>& args, std::string&) override {
    // Recorded in the shared state rather than in the object, so the calls of all test objects
    // stand in one list in the order made.
    S().testCalls.push_back({className(), method, args});
    return true;
  }
};

// "host OBJECT OPERATION MESSAGE": the host answering, from an input script.
// The message is the rest of the line (quote it to keep spaces or to send "").
const bool kHostVerb [[maybe_unused]] = [] {
  InputScript::AddVerb(
      "host",
      [](const std::vector<std::string>& a) -> std::string {
        if (a.size() < 3) return "expected host OBJECT OPERATION MESSAGE";
        return "";
      },
      [](const std::vector<std::string>& a) {
        std::string message = a[2];
        // The words were split at spaces, so they are joined again with one space each: the words
        // "two" and "words" arrive as "two words".
        for (size_t i = 3; i < a.size(); ++i) message += " " + a[i];
        Host::DeliverMessage(a[0], a[1], message);
      });
  return true;
}();

}  // namespace

// The observer hears of the call before it runs, so calls that fail are reported too, and only
// their first argument is passed on.
bool HostObject::Call(const std::string& method, const std::vector<std::string>& args, std::string& error) {
  Notify("call", className_, method, args.empty() ? std::string() : args[0]);
  return DoCall(method, args, error);
}

// Each branch finishes its checks before it writes to the state, which is what keeps the previous
// choice intact on failure.
bool Host::Configure(const std::string& setting, std::string& error) {
  HostState& s = S();
  std::string settingClass;
  if (setting == "none") {
    s.kind = Kind::None;
  } else if (setting == "test") {
    s.kind = Kind::Test;
  } else if (setting == "jni" || setting.rfind("jni:", 0) == 0) {
    if (setting != "jni") {
      settingClass = setting.substr(4);
      // A bare "jni:" leaves an empty name, which is refused here rather than treated as plain
      // "jni".
      std::string bad = CheckJavaClassName(settingClass);
      if (!bad.empty()) {
        error = "jni:CLASS: " + bad;
        return false;
      }
    }
    s.kind = Kind::Jni;
  } else if (setting.rfind("log:", 0) == 0) {
    std::string path = setting.substr(4);
    if (path.empty()) {
      error = "log host needs a file: log:FILE";
      return false;
    }
    // Opening for append creates a missing file and keeps the contents of an existing one, so a
    // bad path is reported now and not at the first call.
    std::ofstream probe(path, std::ios::app | std::ios::binary);
    if (!probe) {
      error = "cannot open " + path + " for appending";
      return false;
    }
    s.kind = Kind::LogFile;
    s.logPath = path;
  } else {
    error = "unknown host \"" + OneLine(setting) + "\" (use none, log:FILE, test or jni:CLASS)";
    return false;
  }
  s.setting = setting;
  // The local is empty for every setting but "jni:CLASS", so moving to another setting also drops
  // the earlier class.
  s.settingClass = settingClass;
  return true;
}

std::string Host::CheckJavaClassName(const std::string& name) {
  if (name.empty()) return "empty class name";
  // True while the current dotted part has no character yet. It makes "a..b" and ".a" fail at the
  // dot, "a." fail after the loop, and "1a" fail because a digit may not open a part.
  bool segmentStart = true;
  for (char ch : name) {
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '$';
    const bool digit = ch >= '0' && ch <= '9';
    if (ch == '.') {
      if (segmentStart) return "\"" + OneLine(name) + "\" has an empty part";
      segmentStart = true;
    } else if (letter || (digit && !segmentStart)) {
      segmentStart = false;
    } else {
      return "\"" + OneLine(name) + "\" is not a Java class name (letters, digits, _ and $ in dotted parts)";
    }
  }
  if (segmentStart) return "\"" + OneLine(name) + "\" ends with a dot";
  return "";
}

const std::string& Host::setting() { return S().setting; }

HostObjectPtr Host::CreateObject(const std::string& className, std::string& error) {
  HostState& s = S();
  HostObjectPtr made;
  if (className.empty()) {
    error = "no host class name is set";
  } else {
    switch (s.kind) {
      case Kind::None:
        error = "no host application to create " + className + " in";
        break;
      case Kind::LogFile:
        // The object gets its own copy of the path, so a later Configure does not redirect it.
        made = std::make_shared<LogFileObject>(className, s.logPath);
        break;
      case Kind::Jni:
        made = JavaHost::CreateObject(className, error);
        break;
      case Kind::Test:
        if (s.testCreationFails) {
          error = "the test host refuses to create " + className;
        } else {
          // Refused creations are not counted.
          ++s.testCreated;
          made = std::make_shared<TestObject>(className);
        }
        break;
    }
  }
  // Reported for failures as well, with "0" as the text.
  Notify("create", className, "", made ? "1" : "0");
  return made;
}

const std::string& Host::BridgeClassName() {
  HostState& s = S();
  if (!s.settingClass.empty()) return s.settingClass;
  if (!s.bridgeClassRead) {
    // Set before the read, so a missing or malformed file is tried once and not again at each
    // call.
    s.bridgeClassRead = true;
    std::string text, why;
    if (ReadAssetFile("host.json", text, why)) {
      // With exceptions turned off, malformed text gives a discarded value, which is not an object
      // and so ends in the error below.
      nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_object() && j.contains("JavaClassStr") && j["JavaClassStr"].is_string())
        s.bridgeClass = j["JavaClassStr"].get<std::string>();
      else
        Log::Error("host.json: \"JavaClassStr\" must be a string");
    }
  }
  return s.bridgeClass;
}

void Host::SetBridgeClassName(const std::string& name) {
  S().bridgeClass = name;
  // A name set here counts as read, so host.json cannot replace it. It still gives way to the
  // class of a "jni:CLASS" setting.
  S().bridgeClassRead = !name.empty();
}

void Host::ExposeOperation(const std::string& className, const std::string& operation) {
  S().exposed.emplace(className, operation);
}

bool Host::IsExposed(const std::string& className, const std::string& operation) {
  return S().exposed.count({className, operation}) != 0;
}

int Host::DeliverMessage(const std::string& objectName, const std::string& operation, const std::string& message) {
  // Reported before the target is looked up, so messages that reach nobody are seen by the
  // observer too.
  Notify("deliver", objectName, operation, message);
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("host message " + OneLine(operation) + ": no engine is running");
    return 0;
  }
  Ref<GameObject> target = GameObject::Find(objectName);
  if (!target) {
    Log::Error("host message " + OneLine(operation) + ": no active object named '" + OneLine(objectName) + "'");
    return 0;
  }
  // Collected first: an operation may add or remove components.
  std::vector<Ref<Component>> takers;
  bool refused = false;
  for (const auto& c : target->components()) {
    // Components without the operation are passed over before the exposure check, so refused means
    // that a live component has it but it is closed to the host.
    if (!c->isLive() || !c->alive() || !c->classInfo().FindOp(operation)) continue;
    if (IsExposed(c->className(), operation))
      takers.emplace_back(c.get());
    else
      refused = true;
  }
  int n = 0;
  for (const Ref<Component>& c : takers)
    if (c && engine->CallOperation(*c.get(), operation, OpArg(message))) ++n;
  if (n == 0) {
    Log::Error("host message " + OneLine(operation) + " to '" + OneLine(objectName) + "' " +
               (refused ? "refused: that operation is not open to the host" : "found no component taking it"));
  }
  return n;
}

void Host::SetObserver(Observer observer) { S().observer = std::move(observer); }

// The list itself, not a copy: it grows with later calls and is emptied by Reset.
const std::vector<TestHost::Call>& TestHost::calls() { return S().testCalls; }

std::vector<std::string> TestHost::invoked() {
  std::vector<std::string> out;
  for (const Call& c : S().testCalls)
    if (c.method == "invoke" && !c.args.empty()) out.push_back(c.args[0]);
  return out;
}

int TestHost::createdCount() { return S().testCreated; }

void TestHost::SetCreationFails(bool fails) { S().testCreationFails = fails; }

// The chosen host, the exposed operations and the observer stay as they are.
void TestHost::Reset() {
  S().testCalls.clear();
  S().testCreated = 0;
  S().testCreationFails = false;
}

int TestHost::Send(const std::string& objectName, const std::string& operation, const std::string& message) {
  return Host::DeliverMessage(objectName, operation, message);
}

}  // namespace eng
