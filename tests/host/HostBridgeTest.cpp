// The game's side of the host bridge through the scripted host: the exact
// action strings, the sender look-up and its bridge object per scene, advert
// callbacks, numbered rewards, and the one receiver that survives loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestUtil.h"

using namespace game;

using namespace eng;

namespace {

// The host and both bridge classes keep static state, so it is cleared before and after each test.
// The engine is a member and outlives TearDown, which means the statics are dropped while the
// objects they refer to still exist.
class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    TestHost::Reset();
    std::string error;
    ASSERT_TRUE(Host::Configure("test", error));
    // Has to be set before the first look-up of a sender, because that look-up creates the bridge
    // object from this class name.
    Host::SetBridgeClassName("com.example.game.HostBridge");
    SendMsgAndroidUtil::ResetStatics();
    ReciveAndroidMsgUtil::ResetStatics();
  }
  void TearDown() override {
    SendMsgAndroidUtil::ResetStatics();
    ReciveAndroidMsgUtil::ResetStatics();
    std::string error;
    Host::Configure("none", error);
    Host::SetBridgeClassName("");
    TestHost::Reset();
  }
  SendMsgAndroidUtil& AddSender(const std::string& name = "Sender") {
    return engine.CreateObject(name).AddComponent<SendMsgAndroidUtil>();
  }
  // The default name matters: the host addresses its messages to an object called AndroidMsg.
  ReciveAndroidMsgUtil& AddReceiver(const std::string& name = "AndroidMsg") {
    return engine.CreateObject(name).AddComponent<ReciveAndroidMsgUtil>();
  }
  Engine engine;
};

TEST_F(HostBridgeTest, EveryOperationSendsItsExactActionString) {
  AddSender();
  // The look-up finds the sender in the scene and makes its bridge object, so the operations below
  // have something to send through.
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  ASSERT_NE(s, nullptr);
  struct Case {
    std::function<void(SendMsgAndroidUtil&)> call;
    std::string sent;
  };
  // Two operations may share a string: ClickPauseBtn(false) and ClickContinueGameBtn both send
  // ContinueGame. Others put a fixed word before their argument, so LoadScene with "2" sends Load2
  // and ClickSkillUpBtn with "Speed" sends SkillUpSpeed.
  const std::vector<Case> cases = {
      {[](auto& u) { u.ClickOpenSettingBtn(true); }, "OpenSetting"},
      {[](auto& u) { u.ClickOpenSettingBtn(false); }, "CloseSetting"},
      {[](auto& u) { u.ClickStartGameBtn(); }, "StartGame"},
      {[](auto& u) { u.ClickPauseBtn(true); }, "PauseGame"},
      {[](auto& u) { u.ClickPauseBtn(false); }, "ContinueGame"},
      {[](auto& u) { u.ClickContinueGameBtn(); }, "ContinueGame"},
      {[](auto& u) { u.ClickQuitCurrentGameBtn(); }, "QuitCurrentGame"},
      {[](auto& u) { u.GameOver(); }, "GameOver"},
      {[](auto& u) { u.ClickRestartGameBtn(); }, "RestartGame"},
      {[](auto& u) { u.ClickExitGameBtn(); }, "ExitGame"},
      {[](auto& u) { u.ClickReturnBtn(); }, "ReturnBtn"},
      {[](auto& u) { u.ClickHomeBtn(); }, "HomeBtn"},
      {[](auto& u) { u.ClickBgMusicBtn(true); }, "OpenBgMusic"},
      {[](auto& u) { u.ClickBgMusicBtn(false); }, "CloseBgMusic"},
      {[](auto& u) { u.ClickAudioBtn(true); }, "OpenAudio"},
      {[](auto& u) { u.ClickAudioBtn(false); }, "CloseAudio"},
      {[](auto& u) { u.ClickVibrateBtn(true); }, "OpenVibrate"},
      {[](auto& u) { u.ClickVibrateBtn(false); }, "CloseVibrate"},
      {[](auto& u) { u.ClickRankBtn(true); }, "OpenRank"},
      {[](auto& u) { u.ClickRankBtn(false); }, "CloseRank"},
      {[](auto& u) { u.ClickOpenSkinBtn(true); }, "OpenSelectSkin"},
      {[](auto& u) { u.ClickOpenSkinBtn(false); }, "CloseSelectSkin"},
      {[](auto& u) { u.ClickSelectBtn("PlayButton"); }, "ClickPlayButton"},
      {[](auto& u) { u.ClickSelectBtn("SelectLevel" + std::to_string(7)); }, "ClickSelectLevel7"},
      {[](auto& u) { u.ClickSelectBtn("ReturnMainMenu"); }, "ClickReturnMainMenu"},
      {[](auto& u) { u.ClickSelectBtn("NextLevel"); }, "ClickNextLevel"},
      {[](auto& u) { u.ClickConfirmBtn(); }, "ConfirmBtn"},
      {[](auto& u) { u.ClickCancleBtn(); }, "CancleBtn"},
      {[](auto& u) { u.ClickBuyBtn(); }, "BuyBtn"},
      {[](auto& u) { u.ClickStoreBtn(); }, "StoreBtn"},
      {[](auto& u) { u.ClickSkillUpBtn("Speed"); }, "SkillUpSpeed"},
      {[](auto& u) { u.ClickUseSkillBtn(); }, "UseSkillBtn"},
      {[](auto& u) { u.ClickOpenUIBtn("GameWin", true); }, "OpenGameWin"},
      {[](auto& u) { u.ClickOpenUIBtn("GameWin", false); }, "CloseGameWin"},
      {[](auto& u) { u.ClickOpenUIBtn("GameLose", true); }, "OpenGameLose"},
      {[](auto& u) { u.ClickWatchAdBtn("Coins", [] {}); }, "RewardCoins"},
      {[](auto& u) { u.LoadScene("GamePlay"); }, "LoadGamePlay"},
      {[](auto& u) { u.LoadScene(std::to_string(2)); }, "Load2"},
  };
  for (const Case& c : cases) {
    // Empties the recorded calls, so each case can demand exactly one. The bridge object made
    // above stays in use across the resets.
    TestHost::Reset();
    c.call(*s);
    ASSERT_EQ(TestHost::calls().size(), 1u) << c.sent;
    EXPECT_EQ(TestHost::calls()[0].className, "com.example.game.HostBridge");
    EXPECT_EQ(TestHost::calls()[0].method, "invoke");
    EXPECT_EQ(TestHost::calls()[0].args, std::vector<std::string>{c.sent});
  }
}

TEST_F(HostBridgeTest, ButtonOperationsAreCallableByName) {
  SendMsgAndroidUtil& s = AddSender();
  // Called only for its effect. Calls by name go straight to the component and would otherwise
  // find no bridge object yet.
  SendMsgAndroidUtil::Instance();
  EXPECT_TRUE(engine.CallOperation(s, "ClickPauseBtn", OpArg(true)));
  EXPECT_TRUE(engine.CallOperation(s, "ClickSelectBtn", OpArg(std::string("PlayButton"))));
  EXPECT_TRUE(engine.CallOperation(s, "ClickHomeBtn"));
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"PauseGame", "ClickPlayButton", "HomeBtn"}));
}

TEST_F(HostBridgeTest, OutsideTheHostEveryMessageIsDroppedAfterOneErrorLine) {
  std::string error;
  // Switched off before the first look-up, so that creating the bridge object is what fails and
  // logs the line.
  ASSERT_TRUE(Host::Configure("none", error));
  AddSender();
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Log::Count("JavaObject异常"), 1);
  s->ClickPauseBtn(true);
  s->ClickWatchAdBtn("Coins", [] {});
  // Without a bridge the advert request stops before its callback is stored, so the table of
  // callbacks is not even created.
  EXPECT_FALSE(s->actDict.has_value());
  // The sender stays found, so no new attempt and no new line.
  SendMsgAndroidUtil::Instance();
  EXPECT_EQ(Log::Count("JavaObject异常"), 1);
  EXPECT_EQ(SendMsgAndroidUtil::javaObj, nullptr);
}

TEST_F(HostBridgeTest, NoSenderInTheSceneDropsMessages) {
  EXPECT_EQ(SendMsgAndroidUtil::Instance(), nullptr);
  AddSender();
  // The earlier null result is not remembered: a sender added later is found by the next call.
  EXPECT_NE(SendMsgAndroidUtil::Instance(), nullptr);
}

TEST_F(HostBridgeTest, EachNewSceneSenderGetsANewBridgeObjectAndAFailureKeepsTheOld) {
  GameObject& first = engine.CreateObject("Sender");
  first.AddComponent<SendMsgAndroidUtil>();
  ASSERT_NE(SendMsgAndroidUtil::Instance(), nullptr);
  EXPECT_EQ(TestHost::createdCount(), 1);
  HostObjectPtr firstBridge = SendMsgAndroidUtil::javaObj;
  // Asking again with the same sender reuses its bridge object, so the count of created objects
  // stays at 1.
  SendMsgAndroidUtil::Instance();
  EXPECT_EQ(TestHost::createdCount(), 1);

  // Scene change: the old sender goes, a new one comes.
  engine.DestroyImmediate(first);
  // Added after the old sender has gone, so the look-up has to notice the change and can only find
  // this one.
  AddSender("Sender2");
  ASSERT_NE(SendMsgAndroidUtil::Instance(), nullptr);
  EXPECT_EQ(TestHost::createdCount(), 2);
  EXPECT_NE(SendMsgAndroidUtil::javaObj, firstBridge);

  // Another change, and this time the host cannot make the object.
  engine.DestroyImmediate(*GameObject::Find("Sender2"));
  AddSender("Sender3");
  // Taken before the look-up, since that is the call which tries to replace the bridge object.
  HostObjectPtr before = SendMsgAndroidUtil::javaObj;
  TestHost::SetCreationFails(true);
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Log::Count("JavaObject异常"), 1);
  EXPECT_EQ(SendMsgAndroidUtil::javaObj, before);
  // The sender is new but the bridge is the old one, and messages must still get through it.
  s->ClickHomeBtn();
  EXPECT_EQ(TestHost::invoked().back(), "HomeBtn");
}

TEST_F(HostBridgeTest, WatchAdRegistersTheFirstCallbackPerKeyAndSendsEveryTime) {
  AddSender();
  AddReceiver();
  engine.Step(1.0 / 60);
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  int first = 0, second = 0;
  // An empty key is refused before anything else happens: one log line, no message and no table of
  // callbacks.
  s->ClickWatchAdBtn("", [&] { ++first; });
  EXPECT_EQ(Log::Count("广告类型为空!"), 1);
  EXPECT_TRUE(TestHost::invoked().empty());
  EXPECT_FALSE(s->actDict.has_value());

  s->ClickWatchAdBtn("Revive", [&] { ++first; });
  // The second callback for the same key is dropped, yet the request is still sent, because the
  // player asked for another advert.
  s->ClickWatchAdBtn("Revive", [&] { ++second; });
  EXPECT_EQ(TestHost::invoked(), (std::vector<std::string>{"RewardRevive", "RewardRevive"}));

  // The host answers with the same string it was sent, and that string is the key of the callback.
  // The result counts the receivers reached.
  EXPECT_EQ(TestHost::Send("AndroidMsg", "GetAndroidMsg", "RewardRevive"), 1);
  EXPECT_EQ(TestHost::Send("AndroidMsg", "GetAndroidMsg", "RewardRevive"), 1);
  // The callback stays registered after it has run, so two answers run the first one twice.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Log::Count("有参奖励发放!"), 2);
}

TEST_F(HostBridgeTest, UnregisteredRewardKeyIsAnErrorNamingTheKey) {
  AddSender();
  AddReceiver();
  engine.Step(1.0 / 60);
  // Nothing was registered under this key, so the message reaches the receiver and ends in the
  // error line instead of a reward.
  TestHost::Send("AndroidMsg", "GetAndroidMsg", "RewardCoins");
  EXPECT_TRUE(Log::Contains("参数异常或未注册Action:RewardCoins"));
  // Also without any sender in the scene.
  Log::Clear();
  // With the sender gone there is no table to search at all, and the receiver must report the same
  // error rather than fail on the missing object.
  engine.DestroyImmediate(*GameObject::Find("Sender"));
  TestHost::Send("AndroidMsg", "GetAndroidMsg", "RewardCoins");
  EXPECT_TRUE(Log::Contains("参数异常或未注册Action:RewardCoins"));
}

TEST_F(HostBridgeTest, CustomRewardGrantsTheAmountAfterTheLastM) {
  ReciveAndroidMsgUtil& r = AddReceiver();
  engine.Step(1.0 / 60);
  std::vector<int> granted;
  // Captures the local list by reference, so the loop below can empty it between cases without
  // setting the action again.
  r.rewardAct = [&](int n) { granted.push_back(n); };
  struct Case {
    std::string text;
    std::vector<int> granted;
    std::string line;  // "" = nothing logged
  };
  // The number is what follows the last lowercase m, or the whole text if there is none: gem5m12
  // gives 12, 300 gives 300, and M250 fails as a number. One sign is allowed, spaces and trailing
  // letters are not. Values outside int are refused, not wrapped. Zero is a valid number but
  // grants and logs nothing. The lowest int is written as -2147483647 - 1 because 2147483648 does
  // not fit an int.
  const std::vector<Case> cases = {
      {"Coinm250", {250}, "自定义:250"},
      {"Coinm0", {}, ""},
      {"Coinm", {}, "未添加数量"},
      {"", {}, "未添加数量"},
      {"300", {300}, "自定义:300"},
      {"-m5", {5}, "自定义:5"},
      {"m-5", {-5}, "自定义:-5"},
      {"m+7", {7}, "自定义:7"},
      {"gem5m12", {12}, "自定义:12"},
      {"am3m", {}, "未添加数量"},
      {"m2147483647", {2147483647}, "自定义:2147483647"},
      {"m-2147483648", {-2147483647 - 1}, "自定义:-2147483648"},
      {"m2147483648", {}, "未添加数量"},
      {"m99999999999999999999", {}, "未添加数量"},
      {"m12a", {}, "未添加数量"},
      {"m 5", {}, "未添加数量"},
      {"m5 ", {}, "未添加数量"},
      {"m-", {}, "未添加数量"},
      {"m+-5", {}, "未添加数量"},
      {"M250", {}, "未添加数量"},
  };
  for (const Case& c : cases) {
    granted.clear();
    Log::Clear();
    TestHost::Send("AndroidMsg", "CustomReward", c.text);
    EXPECT_EQ(granted, c.granted) << c.text;
    if (c.line.empty()) {
      EXPECT_TRUE(Log::Lines().empty()) << c.text << ": " << (Log::Lines().empty() ? "" : Log::Lines()[0].text);
    } else {
      // Exactly one line is allowed, so a refused text cannot also log a grant.
      ASSERT_EQ(Log::Lines().size(), 1u) << c.text;
      EXPECT_EQ(Log::Lines()[0].text, c.line);
    }
  }
}

// Before any screen registered a reward action, the amount goes to the
// stored coins, and is saved by the end of the frame.
TEST_F(HostBridgeTest, CustomRewardWithoutACallbackGrantsTheStoredCoins) {
  // Declared before the store so that the directory outlives it.
  storetest::TempDir dir;
  Store store(dir.File("store.json"));
  Store::SetCurrent(&store);
  store.SetInt("Coins", 10);
  AddReceiver();
  engine.Step(1.0 / 60);
  TestHost::Send("AndroidMsg", "CustomReward", "m40");
  EXPECT_EQ(Log::Count("自定义:40"), 1);
  // The stored 10 and the granted 40 are visible in memory at once, before any frame has saved
  // them.
  EXPECT_EQ(store.GetInt("Coins"), 50);
  engine.Step(1.0 / 60);
  // A second store reads the file afresh, so this sees only what the frame has written to disk.
  EXPECT_EQ(Store(dir.File("store.json")).GetInt("Coins"), 50);
  // The store is a local, so the current pointer must be dropped before it goes out of scope.
  Store::SetCurrent(nullptr);
}

// Both components sit on the object the host can name. Finding the object is not enough: an
// operation of the other component must be refused, which shows as zero receivers reached.
TEST_F(HostBridgeTest, HostCannotReachOtherOperationsOnTheReceiverObject) {
  GameObject& go = engine.CreateObject("AndroidMsg");
  go.AddComponent<ReciveAndroidMsgUtil>();
  go.AddComponent<SendMsgAndroidUtil>();
  engine.Step(1.0 / 60);
  // Makes the bridge object first. Without it the list of sent messages would be empty even if the
  // operation had run.
  SendMsgAndroidUtil::Instance();
  EXPECT_EQ(TestHost::Send("AndroidMsg", "ClickBuyBtn", ""), 0);
  EXPECT_TRUE(TestHost::invoked().empty());
}

TEST_F(HostBridgeTest, OneReceiverSurvivesRepeatedCreation) {
  ReciveAndroidMsgUtil& first = AddReceiver();
  engine.Step(1.0 / 60);
  EXPECT_EQ(ReciveAndroidMsgUtil::Instance(), &first);

  // The same scene built again after an unload: the survivor stays, the new
  // copy goes at the end of its frame.
  engine.UnloadScene();
  ASSERT_TRUE(first.alive());
  AddReceiver();
  engine.Step(1.0 / 60);
  EXPECT_EQ(engine.FindObjectsOfType<ReciveAndroidMsgUtil>(true).size(), 1u);
  EXPECT_EQ(ReciveAndroidMsgUtil::Instance(), &first);

  // Messages still reach the survivor by its name.
  std::vector<int> granted;
  // Set on the survivor, so the grant below proves that the name leads to it and not to the
  // removed copy.
  first.rewardAct = [&](int n) { granted.push_back(n); };
  TestHost::Send("AndroidMsg", "CustomReward", "m9");
  EXPECT_EQ(granted, std::vector<int>{9});
}

TEST_F(HostBridgeTest, ANewReceiverIsKeptWhenTheSurvivorWasRemoved) {
  ReciveAndroidMsgUtil& first = AddReceiver();
  engine.Step(1.0 / 60);
  // The static instance now refers to a removed object. It must not count as a survivor, or the
  // next receiver would remove itself and leave none.
  engine.DestroyImmediate(first.gameObject());
  ReciveAndroidMsgUtil& second = AddReceiver();
  engine.Step(1.0 / 60);
  ASSERT_TRUE(second.alive());
  EXPECT_EQ(ReciveAndroidMsgUtil::Instance(), &second);
  // The replacement takes over the whole role, including staying alive when the scene is unloaded.
  engine.UnloadScene();
  EXPECT_TRUE(second.alive());
}

TEST_F(HostBridgeTest, LoadingTheReceiversSceneAgainLeavesExactlyOneReceiver) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("host_bridge_scenes_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/build.json")
      << R"({"scenes":[{"name":"Menu","file":"scenes/Menu.json"},{"name":"Other","file":"scenes/Other.json"}]})";
  std::ofstream(dir / "scenes/Menu.json")
      << R"({"name":"Menu","objects":[{"name":"AndroidMsg","components":[{"class":"ReciveAndroidMsgUtil"}]},)"
         R"({"name":"Sender","components":[{"class":"SendMsgAndroidUtil"}]}]})";
  std::ofstream(dir / "scenes/Other.json") << R"({"name":"Other","objects":[{"name":"Thing"}]})";
  SetAssetsDir(dir.string());
  // The build list comes from the assets folder, so it has to be read again after the folder
  // changes.
  SceneManager::ReloadBuildList();

  ASSERT_TRUE(SceneManager::LoadSceneNow("Menu").ok);
  engine.Step(1.0 / 60);
  ReciveAndroidMsgUtil* first = ReciveAndroidMsgUtil::Instance();
  ASSERT_NE(first, nullptr);
  // A reference turns false once its object is destroyed. The plain pointer could not show that,
  // and a new object might even reuse its address.
  const eng::Ref<ReciveAndroidMsgUtil> firstRef(first);

  for (const char* next : {"Other", "Menu", "Other", "Menu"}) {
    // LoadScene only asks for the load, unlike LoadSceneNow. The two steps give the change of
    // scene and the removal of the second receiver, due at the end of its frame, time to finish.
    ASSERT_TRUE(SceneManager::LoadScene(next));
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    ASSERT_EQ(SceneManager::activeSceneName(), next);
    EXPECT_TRUE(firstRef) << next;
    EXPECT_EQ(engine.FindObjectsOfType<ReciveAndroidMsgUtil>(true).size(), 1u) << next;
    EXPECT_EQ(ReciveAndroidMsgUtil::Instance(), first) << next;
  }

  // Each scene's sender made its own bridge object: Menu three times.
  SendMsgAndroidUtil::Instance()->LoadScene("Menu");
  // The only message recorded is this explicit one, so the scene changes above sent nothing by
  // themselves.
  EXPECT_EQ(TestHost::invoked(), std::vector<std::string>{"LoadMenu"});
  // Assets folder and build list are static, so both are put back before the files are deleted.
  SetAssetsDir("");
  SceneManager::ReloadBuildList();
  fs::remove_all(dir);
}

// The receiver remembers the scene it was made in; that needs the scene's
// own name to be active while the scene's objects wake.
TEST_F(HostBridgeTest, TheMarkIsTheSceneTheReceiverWasMadeIn) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("host_bridge_mark_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/build.json")
      << R"({"scenes":[{"name":"Other","file":"scenes/Other.json"},{"name":"Menu","file":"scenes/Menu.json"}]})";
  std::ofstream(dir / "scenes/Menu.json")
      << R"({"name":"Menu","objects":[{"name":"AndroidMsg","components":[{"class":"ReciveAndroidMsgUtil"}]}]})";
  std::ofstream(dir / "scenes/Other.json") << R"({"name":"Other","objects":[{"name":"Thing"}]})";
  SetAssetsDir(dir.string());
  SceneManager::ReloadBuildList();
  // Starting in Other gives the test its meaning: if the active name changed only after the new
  // objects woke, the mark would read Other instead of Menu.
  ASSERT_TRUE(SceneManager::LoadSceneNow("Other").ok);
  engine.Step(1.0 / 60);
  ASSERT_TRUE(SceneManager::LoadScene("Menu"));
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  EXPECT_EQ(ReciveAndroidMsgUtil::mark, "Menu");
  SetAssetsDir("");
  SceneManager::ReloadBuildList();
  fs::remove_all(dir);
}

}  // namespace
