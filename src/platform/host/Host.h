// Bridge to the application that hosts the game: host objects created by
// class name and called by method name with string arguments, and one-string
// messages from the host delivered to a named scene object by operation name.
// The host is chosen by one setting string: the Java VM that loaded the game
// as a library, or a desktop stand-in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// An object living on the host side. Calls are synchronous and return only
// whether the host took them; the host's answers come back as messages.
class HostObject {
 public:
  virtual ~HostObject() = default;
  const std::string& className() const { return className_; }
  // False (with a reason) when the host has no such method or the call failed.
  bool Call(const std::string& method, const std::vector<std::string>& args, std::string& error);

 protected:
  explicit HostObject(std::string className) : className_(std::move(className)) {}
  virtual bool DoCall(const std::string& method, const std::vector<std::string>& args, std::string& error) = 0;

 private:
  std::string className_;
};

using HostObjectPtr = std::shared_ptr<HostObject>;

class Host {
 public:
  // Selects the stand-in:
  //   "none"      no host application: every creation fails;
  //   "log:FILE"  each string passed to "invoke" is appended to FILE as one
  //               line and flushed at once (control characters escaped so a
  //               string can never split into two lines);
  //   "test"      the scripted host of TestHost below;
  //   "jni"       objects of Java classes, made through the Java VM that
  //               loaded the game (JavaHost); creation fails outside one;
  //   "jni:CLASS" the same, with CLASS (dotted Java name) as the bridge class.
  // False with a reason for anything else; the previous choice then stays.
  static bool Configure(const std::string& setting, std::string& error);
  static const std::string& setting();

  // A new object of the host class `className`, created without arguments;
  // null with a reason when the host cannot make one.
  static HostObjectPtr CreateObject(const std::string& className, std::string& error);

  // Name of the host's bridge class: the class of a "jni:CLASS" setting, else
  // the value set here, else the "JavaClassStr" of the build setting file
  // host.json in the assets folder, else "" (creation then fails as outside
  // the host application).
  static const std::string& BridgeClassName();
  static void SetBridgeClassName(const std::string& name);  // "" re-reads host.json

  // Only operations opened to the host here can be reached by its messages,
  // so a host message can never press an arbitrary button of the game.
  static void ExposeOperation(const std::string& className, const std::string& operation);
  static bool IsExposed(const std::string& className, const std::string& operation);

  // Delivers `message` to the operation of every live component, exposed to
  // the host, on the first active scene object named `objectName`, on the
  // caller's (main) thread. Returns how many components took it; logs why
  // when none did.
  static int DeliverMessage(const std::string& objectName, const std::string& operation, const std::string& message);

  // "" when `name` is a Java class name in dotted form
  // ("game.host.Bridge", "a.B$Inner"), else why not.
  static std::string CheckJavaClassName(const std::string& name);

  // Host text made safe for one log or file line: control characters and
  // backslashes escaped, so a message can never split into two lines.
  static std::string OneLine(const std::string& text);

  // For the --trace writer: ("create", className, "", ok ? "1" : "0"),
  // ("call", className, method, first argument), ("deliver", object,
  // operation, message). Empty function removes it.
  using Observer = std::function<void(const std::string& what, const std::string& target,
                                      const std::string& method, const std::string& text)>;
  static void SetObserver(Observer observer);
};

// The scripted host used by tests and bots ("test" setting): accepts any
// class name, records every call, and sends messages in on request.
class TestHost {
 public:
  struct Call {
    std::string className;
    std::string method;
    std::vector<std::string> args;
  };
  static const std::vector<Call>& calls();
  // First argument of every "invoke" call, in order: the action strings.
  static std::vector<std::string> invoked();
  static int createdCount();
  // While set, creation fails as it does outside the host application.
  static void SetCreationFails(bool fails);
  // Forgets calls and creations and lets creation succeed again.
  static void Reset();
  // The host answering: same as Host::DeliverMessage.
  static int Send(const std::string& objectName, const std::string& operation, const std::string& message);
};

}  // namespace eng
