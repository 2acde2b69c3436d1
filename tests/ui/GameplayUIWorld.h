// The gameplay scene's dialogs as a player meets them: the fixture scene
// tests/data/ui/gameplay_ui.json (hub, ten levels, the real assets/ui/Dialogs.json
// under the canvas) loaded into a fresh engine, a store on a temp file that
// outlives the engine (so runs can follow each other) and the scripted host.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "mission/GameManager.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "ui/UIManager1.h"

namespace uitest {

using namespace eng;
using namespace game;

inline constexpr double kFrame = 1.0 / 60.0;

// Store file and host set-up shared by every run of one test.
class Progress {
 public:
  Progress() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ui-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    path = (dir_ / "store.json").string();
    store = std::make_unique<Store>(path);
    Store::SetCurrent(store.get());
    // A player who has seen the help; tests of the help dialog clear it.
    store->SetInt("showHelp", 1);
    TestHost::Reset();
    std::string error;
    Host::Configure("test", error);
    Host::SetBridgeClassName("com.example.game.HostBridge");
    SendMsgAndroidUtil::ResetStatics();
    ReciveAndroidMsgUtil::ResetStatics();
    Log::Clear();
  }
  ~Progress() {
    SendMsgAndroidUtil::ResetStatics();
    ReciveAndroidMsgUtil::ResetStatics();
    std::string error;
    Host::Configure("none", error);
    Host::SetBridgeClassName("");
    TestHost::Reset();
    Store::SetCurrent(nullptr);
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // What a later run of the game would read back from the file.
  int Saved(const std::string& key) const { return Reread(key); }

  std::string path;
  std::unique_ptr<Store> store;

 private:
  int Reread(const std::string& key) const {
    const std::string copy = path + ".reread";
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    if (!std::filesystem::exists(path)) return 0;
    std::filesystem::copy_file(path, copy, ec);
    return Store(copy).GetInt(key);
  }
  std::filesystem::path dir_;
};

// One run of the gameplay scene on the level stored as "CurrentLevel".
class Mission {
 public:
  explicit Mission(int level) {
    Store::Current()->SetInt("CurrentLevel", level);
    SendMsgAndroidUtil::ResetStatics();
    const std::string file = std::string(GAME_SOURCE_DIR) + "/tests/data/ui/gameplay_ui.json";
    SceneLoadResult r = LoadSceneFile(engine, file);
    EXPECT_TRUE(r.ok) << r.error;
    engine.Step(kFrame);  // every start: the hub first, then the dialogs
    gm = GameManager::instance.get();
    ui = &engine.FindByPath("GameManager")->GetComponent<UIManager1>().Checked();
  }
  ~Mission() { SendMsgAndroidUtil::ResetStatics(); }

  GameObject& At(const std::string& path) const {
    GameObject* go = engine.FindByPath(path);
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
  }
  bool Shown(const std::string& path) const { return At(path).activeInHierarchy(); }
  // A player's press on the button at that path (its scene bindings run).
  void Click(const std::string& path) { At(path).GetComponent<Button>().Checked().Click(); }
  // Closes the opening dialogs the way a player would; the game runs at 1.
  void Play() {
    if (Shown("Canvas/StoryDialog")) Click("Canvas/StoryDialog/Box/StoryOkBtn");
    if (Shown("Canvas/HelpDialog")) Click("Canvas/HelpDialog/Box/HelpOkBtn");
    Click("Canvas/MissionDialog/Box/StartBtn");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Steps until at least `seconds` of game time have passed.
  void Seconds(double seconds) {
    const double end = engine.time() + seconds - 1e-9;
    while (engine.time() < end) engine.Step(kFrame);
  }

  mutable Engine engine;
  GameManager* gm = nullptr;
  UIManager1* ui = nullptr;
};

}  // namespace uitest
