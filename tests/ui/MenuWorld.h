// The front scenes as a player meets them: the real assets/scenes files for
// the splash, consent, main menu and level selection, copied with the real
// build list (and the settings panel they include) into a temp assets folder
// beside one-object stand-ins for the mission and for the world seen behind
// the menus, so a menu test never depends on the state of either.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"

namespace menutest {

using namespace eng;
using namespace game;  // the host bridge classes

inline constexpr double kFrame = 1.0 / 60.0;

// Assets folder, store file and scripted host shared by every run (engine)
// of one test, so a test can play one launch after another.
class Install {
 public:
  Install() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("menu-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    const std::filesystem::path scenes = dir_ / "scenes";
    std::filesystem::create_directories(scenes);
    const std::filesystem::path src = std::filesystem::path(GAME_SOURCE_DIR);
    for (const char* f : {"build.json", "Splash.json", "Consent.json", "MainMenu.json", "LevelSelection.json"})
      std::filesystem::copy_file(src / "assets/scenes" / f, scenes / f);
    std::filesystem::copy_file(src / "tests/data/menus/GamePlay.json", scenes / "GamePlay.json");
    std::filesystem::copy_file(src / "tests/data/menus/MenuWorld.json", scenes / "MenuWorld.json");
    // The main menu includes the settings panel from the interface folder.
    std::filesystem::create_directories(dir_ / "ui");
    std::filesystem::copy_file(src / "assets/ui/SettingsPanel.json", dir_ / "ui/SettingsPanel.json");
    SetAssetsDir(dir_.string());
    SceneManager::ReloadBuildList();
    storePath = (dir_ / "store.json").string();
    store = std::make_unique<Store>(storePath);
    Store::SetCurrent(store.get());
    TestHost::Reset();
    std::string error;
    Host::Configure("test", error);
    Host::SetBridgeClassName("com.example.game.HostBridge");
    Application::Reset();
    Application::SetHeadless(true);
    Log::Clear();
  }
  ~Install() {
    std::string error;
    Host::Configure("none", error);
    Host::SetBridgeClassName("");
    TestHost::Reset();
    Store::SetCurrent(nullptr);
    store.reset();
    Application::Reset();
    SetAssetsDir("");
    SceneManager::ReloadBuildList();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  // What the next launch reads back from the file, without touching it.
  bool SavedHas(const std::string& key) const { return Reread()->HasKey(key); }
  int Saved(const std::string& key) const { return Reread()->GetInt(key); }

  // A new launch: the in-memory values not saved so far are lost.
  void Relaunch() {
    Store::SetCurrent(nullptr);
    store = std::make_unique<Store>(storePath);
    Store::SetCurrent(store.get());
  }

  std::string storePath;
  std::unique_ptr<Store> store;

 private:
  std::unique_ptr<Store> Reread() const {
    const std::string copy = storePath + ".reread";
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    if (std::filesystem::exists(storePath)) std::filesystem::copy_file(storePath, copy, ec);
    auto s = std::make_unique<Store>(copy);
    return s;
  }
  std::filesystem::path dir_;
};

// One run of the game: an engine with the statics of the host bridge fresh,
// as at process start.
class Launch {
 public:
  Launch() {
    game::SendMsgAndroidUtil::ResetStatics();
    game::ReciveAndroidMsgUtil::ResetStatics();
  }
  ~Launch() {
    game::SendMsgAndroidUtil::ResetStatics();
    ReciveAndroidMsgUtil::ResetStatics();
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  // The first scene of the run, as the game starts it.
  void Start(const std::string& scene) {
    SceneLoadResult r = SceneManager::LoadSceneNow(scene);
    ASSERT_TRUE(r.ok) << r.error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Steps until the scene is `name` or `maxFrames` have run.
  bool FramesUntilScene(const std::string& name, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (SceneManager::activeSceneName() == name) return true;
      engine.Step(kFrame);
    }
    return SceneManager::activeSceneName() == name;
  }
  GameObject& At(const std::string& path) {
    GameObject* go = engine.FindByPath(path);
    if (!go) throw std::runtime_error("no object " + path + " in " + SceneManager::activeSceneName());
    return *go;
  }
  Button& ButtonAt(const std::string& path) { return At(path).GetComponent<Button>().Checked(); }
  // A player's press: the button does what a completed press does.
  void Click(const std::string& path) { ButtonAt(path).Click(); }

  Engine engine;
};

}  // namespace menutest
