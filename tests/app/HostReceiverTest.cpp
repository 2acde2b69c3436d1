// The host's addressee "AndroidMsg" in whatever scene a run starts in, and
// exactly one of it however often the scenes change: a reward sent by the
// host reaches the store from any screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "GamePlayRun.h"
#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "platform/host/Host.h"

namespace {

using namespace eng;

// Follows a host reward from message to stored coins in two ways. The first test starts the game
// binary as a separate process through RunGame and judges its exit code, its output and the store
// file it leaves. The second keeps the engine in this process and sends a reward after each scene
// change. RunGame leaves the code untouched when the process cannot be started, so callers preset
// it to a failing value.
std::string RunGame(const std::string& args, int& code) {
  // Error output is merged in so that searches cover both streams, and the timeout turns a hung
  // run into a nonzero exit.
  const std::string cmd = "timeout 300 " + std::string(GAME_BINARY) + " " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // Only a normal exit carries an exit code; any other ending becomes -1 and cannot pass for
  // success.
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::filesystem::path TempDir(const std::string& name) {
  // The process id keeps parallel test processes apart; within one process the name must differ,
  // since an existing directory is wiped.
  auto dir = std::filesystem::temp_directory_path() / ("host-receiver-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(HostReceiver, AMessageToAndroidMsgArrivesInARunStartedAtAnyScene) {
  for (const char* scene : {"GamePlay", "MainMenu", "LevelSelection", "Consent"}) {
    SCOPED_TRACE(scene);
    const auto dir = TempDir(scene);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the game starts.
    std::ofstream(dir / "script.txt") << "0.2 host AndroidMsg CustomReward m250\n";
    int code = -1;
    const std::string out = RunGame("--headless --host test --frames 40 --scene " + std::string(scene) +
                                        " --store " + (dir / "store.json").string() + " --input-script " +
                                        (dir / "script.txt").string(),
                                    code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("no active object named"), std::string::npos) << out;
    EXPECT_NE(out.find("自定义:250"), std::string::npos) << out;
    std::stringstream store;
    store << std::ifstream(dir / "store.json").rdbuf();
    EXPECT_NE(store.str().find("\"Coins\":250"), std::string::npos) << store.str();
    std::filesystem::remove_all(dir);
  }
}

// Every scene carries a receiver; the first one made stays, every later copy
// removes itself, and the host's messages keep reaching the survivor.
TEST(HostReceiver, OneReceiverAcrossSceneChanges) {
  const auto dir = TempDir("chain");
  apptest::GamePlayRun run(dir / "store.json");
  // Statics outlive a single engine, so they are cleared before the first load and again at the
  // end.
  game::SendMsgAndroidUtil::ResetStatics();
  game::ReciveAndroidMsgUtil::ResetStatics();
  ASSERT_TRUE(SceneManager::LoadSceneNow("GamePlay").ok);
  run.Frames(2);
  const Ref<game::ReciveAndroidMsgUtil> first(game::ReciveAndroidMsgUtil::Instance());
  ASSERT_TRUE(first);
  int coins = 0;
  for (const char* next : {"MainMenu", "LevelSelection", "GamePlay", "MainMenu", "Consent", "GamePlay"}) {
    SCOPED_TRACE(next);
    ASSERT_TRUE(SceneManager::LoadScene(next));
    // Gives the scene change and the removal of the new scene's own receiver time to finish before
    // the checks.
    run.Frames(3);
    ASSERT_EQ(SceneManager::activeSceneName(), next);
    EXPECT_EQ(run.engine.FindObjectsOfType<game::ReciveAndroidMsgUtil>(true).size(), 1u);
    EXPECT_EQ(game::ReciveAndroidMsgUtil::Instance(), first.get());
    EXPECT_EQ(TestHost::Send("AndroidMsg", "CustomReward", "m7"), 1);
    // The total runs 7, 14 and so on up to 42 after six scenes; a reward delivered twice would
    // break it at once.
    coins += 7;
    EXPECT_EQ(run.store.GetInt("Coins"), coins);
  }
  game::SendMsgAndroidUtil::ResetStatics();
  game::ReciveAndroidMsgUtil::ResetStatics();
  std::filesystem::remove_all(dir);
}

}  // namespace
