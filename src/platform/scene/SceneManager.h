// Scene changes by name or build index. A switch always happens at the end
// of a frame, so no component sees half of one scene and half of another;
// an asynchronous load reads its files over frames and can be held at 0.9.
#pragma once

#include <memory>
#include <string>

#include "platform/core/AsyncOperation.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

class SceneManager {
 public:
  // Replaces the scene at the end of the frame. False (and a log line) when
  // the scene is not in the build list or its files cannot be read; a scene
  // refused while building leaves the current one in place.
  static bool LoadScene(const std::string& name);
  static bool LoadScene(int buildIndex);

  // Never null. Unknown scenes give an operation that has already failed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  // "" and -1 before any scene was loaded through the manager.
  static std::string activeSceneName();
  static int activeSceneBuildIndex();
  // Scenes loaded: 1 once one is active, else 0.
  static int sceneCount();
  static int sceneCountInBuildSettings();

  // Replaces the scene now rather than at the end of a frame (the first
  // scene of a run, before any frame); the result carries the error.
  static SceneLoadResult LoadSceneNow(const std::string& name);

  // Build list look-ups: -1 / "" when absent.
  static int BuildIndexOf(const std::string& name);
  static std::string SceneNameAt(int buildIndex);
  // Re-reads assets/scenes/build.json (it is read once per assets folder).
  static void ReloadBuildList();
};

}  // namespace eng
