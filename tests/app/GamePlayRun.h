// The "GamePlay" scene as the game binary sets it up headless, on a store
// file of its own, for tests that play it: load a level, step frames, click
// on-screen controls by path.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/PointerRouter.h"

namespace apptest {

using namespace eng;

inline constexpr double kFrame = 1.0 / 60.0;

// One run of the gameplay scene on its own store file, as the game binary
// sets it up headless.
class GamePlayRun {
 public:
  explicit GamePlayRun(const std::filesystem::path& storePath) : store(storePath.string()) {
    Log::SetEcho(false);
    Log::Clear();
    VirtualInput::ResetAll();
    Application::SetHeadless(true);
    Store::SetCurrent(&store);
  }
  ~GamePlayRun() {
    VirtualInput::ResetAll();
    Store::SetCurrent(nullptr);
  }

  SceneLoadResult Load(int level) {
    store.SetInt("CurrentLevel", level);
    return SceneManager::LoadSceneNow("GamePlay");
  }
  GameObject* Find(const std::string& path) const { return engine.FindByPath(path); }
  bool Shown(const std::string& path) const {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  void Click(const std::string& path) {
    ASSERT_TRUE(Shown(path)) << path;
    PointerRouter::ScriptClickPath(path);
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Through the opening dialogs to a running mission, as a player would.
  void StartMission() {
    Frames(2);
    for (const char* ok : {"Canvas/StoryDialog/Box/StoryOkBtn", "Canvas/HelpDialog/Box/HelpOkBtn"})
      if (Shown(ok)) Click(ok);
    Click("Canvas/MissionDialog/Box/StartBtn");
    Frames(30);
  }

  Engine engine;
  Store store;
};

inline std::filesystem::path FreshDir() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("missions-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace apptest
