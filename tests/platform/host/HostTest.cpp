// The host bridge as the game and the host see it: which stand-in a setting
// picks, what each one does with created objects and calls, and how messages
// from the host reach (or are kept from) components of a named object.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/input/InputScript.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;

namespace {

// Collects the messages the host sends to a scene object, for the tests that check delivery. The
// fixture selects the recording "test" host before each test and returns to "none" afterwards,
// since the chosen host, its records and the observer are reached through static calls and outlive
// a test's engine. Calls going out are checked through TestHost's records or the log host's file,
// while messages coming in are sent with TestHost::Send or an input script and read from this
// sink.
class MessageSink : public Component {
 public:
  std::vector<std::string> got;
  void Take(const std::string& m) { got.push_back(m); }
  void Secret(const std::string& m) { got.push_back("secret:" + m); }
  static void Reflect(ClassBuilder<MessageSink>& b) { b.Op("Take", &MessageSink::Take).Op("Secret", &MessageSink::Secret); }
};
ENG_COMPONENT(MessageSink, 0);

// Only Take is opened. Secret is reflected in the same way but left closed, so a test can show
// that reflection alone does not let the host call an operation.
const bool kOpen [[maybe_unused]] = [] {
  Host::ExposeOperation("MessageSink", "Take");
  return true;
}();

// Binary mode keeps line ends exactly as written. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The process id keeps test processes running at the same time out of each other's folders, and
// anything left under the same name is removed before use.
std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("host_test_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    TestHost::Reset();
    std::string error;
    ASSERT_TRUE(Host::Configure("test", error));
  }
  void TearDown() override {
    std::string error;
    Host::Configure("none", error);
    TestHost::Reset();
  }
  Engine engine;
};

TEST_F(HostTest, SettingsPickTheStandInAndBadOnesKeepThePrevious) {
  struct Case {
    std::string setting;
    bool ok;
  };
  const std::string logFile = (TempDir("settings") / "actions.txt").string();
  // The jni class names are checked by form alone, so they are accepted here with no Java VM
  // present. Dots separate the parts and $ is allowed, but an empty part, a leading digit, a slash
  // or a semicolon is refused.
  const std::vector<Case> cases = {
      {"none", true}, {"test", true}, {"log:" + logFile, true}, {"log:", false},
      {"log:/no/such/folder/x.txt", false}, {"android", false}, {"", false},
      {"jni", true}, {"jni:game.host.Bridge", true}, {"jni:a.Outer$Inner", true}, {"jni:", false},
      {"jni:game..Bridge", false}, {"jni:game.host.", false}, {"jni:9lives.Bridge", false},
      {"jni:game/host/Bridge", false}, {"jni:game.host.Bridge;rm", false}};
  for (const Case& c : cases) {
    std::string error;
    // Each case starts again from "test", so a refused setting has a known value to fall back on.
    // "log:" must fail and leave "test", not the log file chosen two cases earlier.
    ASSERT_TRUE(Host::Configure("test", error));
    EXPECT_EQ(Host::Configure(c.setting, error), c.ok) << c.setting;
    if (c.ok) {
      EXPECT_EQ(Host::setting(), c.setting);
    } else {
      EXPECT_FALSE(error.empty()) << c.setting;
      EXPECT_EQ(Host::setting(), "test") << c.setting;
    }
  }
}

TEST_F(HostTest, NoneHostAndJniOutsideAJavaVmFailEveryCreation) {
  for (const char* setting : {"none", "jni", "jni:com.game.Bridge"}) {
    std::string error;
    // Choosing these hosts succeeds. The failure comes only when an object is created, as a null
    // pointer with an error text.
    ASSERT_TRUE(Host::Configure(setting, error));
    EXPECT_EQ(Host::CreateObject("com.game.Bridge", error), nullptr) << setting;
    EXPECT_FALSE(error.empty()) << setting;
  }
}

TEST_F(HostTest, EmptyClassNameFailsOnEveryHost) {
  std::string error;
  EXPECT_EQ(Host::CreateObject("", error), nullptr);
  // A refused creation is not counted.
  EXPECT_EQ(TestHost::createdCount(), 0);
}

TEST_F(HostTest, LogHostAppendsEachStringAsOneLineAtOnce) {
  const std::string file = (TempDir("log") / "actions.txt").string();
  std::string error;
  ASSERT_TRUE(Host::Configure("log:" + file, error)) << error;
  HostObjectPtr obj = Host::CreateObject("com.game.Bridge", error);
  ASSERT_NE(obj, nullptr) << error;

  // The object is still alive when the file is read back, so the call itself must have put the
  // line on disk.
  ASSERT_TRUE(obj->Call("invoke", {"LoadGamePlay"}, error)) << error;
  // On disk before anything is closed or destroyed.
  EXPECT_EQ(ReadFile(file), "LoadGamePlay\n");
  // The line break is written as a backslash and an n, so one call still makes one line and text
  // cannot pose as a second action.
  ASSERT_TRUE(obj->Call("invoke", {"ClickBad\nInjected"}, error));
  ASSERT_TRUE(obj->Call("invoke", {"OpenGameWin"}, error));
  EXPECT_EQ(ReadFile(file), "LoadGamePlay\nClickBad\\nInjected\nOpenGameWin\n");

  // A second object of the same run appends to the same file.
  HostObjectPtr again = Host::CreateObject("com.game.Bridge", error);
  ASSERT_TRUE(again->Call("invoke", {"PauseGame"}, error));
  EXPECT_EQ(ReadFile(file), "LoadGamePlay\nClickBad\\nInjected\nOpenGameWin\nPauseGame\n");

  // Only "invoke" with one string exists on the bridge class.
  EXPECT_FALSE(obj->Call("other", {"x"}, error));
  // Both refused calls must also leave the file as it was, which the next read checks.
  EXPECT_FALSE(obj->Call("invoke", {"a", "b"}, error));
  EXPECT_EQ(ReadFile(file), "LoadGamePlay\nClickBad\\nInjected\nOpenGameWin\nPauseGame\n");
}

TEST_F(HostTest, TestHostRecordsCallsAndCanRefuseCreation) {
  std::string error;
  HostObjectPtr obj = Host::CreateObject("com.game.Bridge", error);
  ASSERT_NE(obj, nullptr);
  obj->Call("invoke", {"StartGame"}, error);
  obj->Call("setVolume", {"3", "4"}, error);
  obj->Call("invoke", {"BuyBtn"}, error);
  // invoked() lists just the strings passed to "invoke", while calls() keeps all three calls in
  // order, which puts setVolume at index 1.
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"StartGame", "BuyBtn"}));
  ASSERT_EQ(TestHost::calls().size(), 3u);
  EXPECT_EQ(TestHost::calls()[1].className, "com.game.Bridge");
  EXPECT_EQ(TestHost::calls()[1].method, "setVolume");
  EXPECT_EQ(TestHost::calls()[1].args, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(TestHost::createdCount(), 1);

  TestHost::SetCreationFails(true);
  EXPECT_EQ(Host::CreateObject("com.game.Bridge", error), nullptr);
  TestHost::SetCreationFails(false);
  EXPECT_NE(Host::CreateObject("com.game.Bridge", error), nullptr);
  // One creation before the refusal and one after it make two.
  EXPECT_EQ(TestHost::createdCount(), 2);
}

TEST_F(HostTest, ObserverSeesCreationsCallsAndDeliveries) {
  std::vector<std::string> seen;
  Host::SetObserver([&](const std::string& what, const std::string& target, const std::string& method,
                        const std::string& text) { seen.push_back(what + "|" + target + "|" + method + "|" + text); });
  engine.CreateObject("Receiver").AddComponent<MessageSink>();
  std::string error;
  HostObjectPtr obj = Host::CreateObject("Bridge", error);
  obj->Call("invoke", {"HomeBtn"}, error);
  TestHost::Send("Receiver", "Take", "RewardCoins");
  // The observer holds a reference to the local list, so it must be removed before the test
  // returns.
  Host::SetObserver({});
  EXPECT_EQ(seen, (std::vector<std::string>{"create|Bridge||1", "call|Bridge|invoke|HomeBtn",
                                            "deliver|Receiver|Take|RewardCoins"}));
}

TEST_F(HostTest, MessagesReachOnlyOpenOperationsOfTheNamedActiveObject) {
  GameObject& receiver = engine.CreateObject("Receiver");
  MessageSink& a = receiver.AddComponent<MessageSink>();
  MessageSink& b = receiver.AddComponent<MessageSink>();
  GameObject& hidden = engine.CreateObject("Hidden");
  MessageSink& h = hidden.AddComponent<MessageSink>();
  hidden.SetActive(false);
  engine.Step(1.0 / 60);

  // Send returns how many components took the message, and both sinks on the object count.
  EXPECT_EQ(TestHost::Send("Receiver", "Take", "m250"), 2);
  EXPECT_EQ(a.got, (std::vector<std::string>{"m250"}));
  EXPECT_EQ(b.got, (std::vector<std::string>{"m250"}));

  // An operation the host was not given stays out of its reach.
  Log::Clear();
  // The object and the operation both exist, so the 0 comes from Secret never having been exposed.
  EXPECT_EQ(TestHost::Send("Receiver", "Secret", "x"), 0);
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_TRUE(Log::Contains("not open to the host"));

  Log::Clear();
  EXPECT_EQ(TestHost::Send("Nobody", "Take", "x"), 0);
  EXPECT_TRUE(Log::Contains("no active object named 'Nobody'"));

  EXPECT_EQ(TestHost::Send("Hidden", "Take", "x"), 0);
  EXPECT_TRUE(h.got.empty());

  // Host text never breaks a log line.
  Log::Clear();
  // The object name itself carries the line break, and the log line that reports it must still be
  // a single line.
  TestHost::Send("No\nbody", "Take", "x");
  ASSERT_FALSE(Log::Lines().empty());
  EXPECT_EQ(Log::Lines().back().text.find('\n'), std::string::npos);
}

TEST_F(HostTest, InputScriptHostVerbDeliversTheRestOfTheLine) {
  MessageSink& sink = engine.CreateObject("Receiver").AddComponent<MessageSink>();
  InputScript script;
  std::string error;
  // Everything after the operation name is the message, so "two words" arrives unsplit, and a pair
  // of quotes stands for an empty message.
  ASSERT_TRUE(script.LoadText("0 host Receiver Take RewardCoins\n"
                              "0.05 host Receiver Take two words\n"
                              "0.1 host Receiver Take \"\"\n",
                              "host.txt", error))
      << error;
  script.Attach(engine);
  // Twelve frames of 1/60 s reach 0.2 s, well past the last entry at 0.1 s.
  for (int i = 0; i < 12; ++i) engine.Step(1.0 / 60);
  // The script is a local and is destroyed before the fixture's engine, so it is detached first.
  script.Detach();
  EXPECT_EQ(sink.got, (std::vector<std::string>{"RewardCoins", "two words", ""}));
}

TEST_F(HostTest, InputScriptHostVerbIsCheckedAtLoad) {
  InputScript script;
  std::string error;
  // Leaving the message out is an error at load, unlike the quoted empty one, and the error names
  // the file and line.
  EXPECT_FALSE(script.LoadText("0 host Receiver Take\n", "bad.txt", error));
  EXPECT_NE(error.find("bad.txt:1"), std::string::npos) << error;
}

TEST_F(HostTest, BridgeClassComesFromTheBuildSettingUnlessSet) {
  auto dir = TempDir("assets");
  {
    // The unnamed stream is destroyed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir / "host.json") << R"({"JavaClassStr": "com.example.game.HostBridge"})";
  }
  SetAssetsDir(dir.string());
  // An empty name means unset, so the lookup falls through to host.json.
  Host::SetBridgeClassName("");
  EXPECT_EQ(Host::BridgeClassName(), "com.example.game.HostBridge");
  Host::SetBridgeClassName("org.other.Bridge");
  EXPECT_EQ(Host::BridgeClassName(), "org.other.Bridge");
  // The command line's jni:CLASS wins over both, for that setting only.
  std::string error;
  ASSERT_TRUE(Host::Configure("jni:org.cli.Bridge", error));
  EXPECT_EQ(Host::BridgeClassName(), "org.cli.Bridge");
  // Plain "jni" drops the class given with the previous setting, and the name set before it shows
  // again, so the two are kept apart.
  ASSERT_TRUE(Host::Configure("jni", error));
  EXPECT_EQ(Host::BridgeClassName(), "org.other.Bridge");

  // With the file gone and the name cleared, the result must be empty, so the value read from the
  // file earlier may not linger.
  std::filesystem::remove(dir / "host.json");
  Host::SetBridgeClassName("");
  EXPECT_EQ(Host::BridgeClassName(), "");
  // TearDown does not restore the assets folder or the class name, so the test clears both itself.
  SetAssetsDir("");
  Host::SetBridgeClassName("");
}

}  // namespace
