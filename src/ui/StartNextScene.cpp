// Splash timing: a routine on game time, so a splash shown while the game is
// frozen waits too; the load is the immediate kind, the splash has nothing
// to show meanwhile but the share of its wait, counted on the same clock.
#include "ui/StartNextScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"

namespace game {

void StartNextScene::Start() { StartCoroutine(PlayNextScene()); }

float StartNextScene::progress() const {
  if (!(mPlaySceneInSeconds > 0.0f)) return 1.0f;
  return std::clamp(waited_ / mPlaySceneInSeconds, 0.0f, 1.0f);
}

void StartNextScene::Update() {
  waited_ += eng::Time::deltaTime();
  if (progressBar) progressBar->SetValue(progress());
  if (progressText) progressText->text = "Loading " + std::to_string(static_cast<int>(std::floor(progress() * 100))) + "%";
}

eng::Routine StartNextScene::PlayNextScene() {
  co_await eng::WaitForSeconds{mPlaySceneInSeconds};
  eng::SceneManager::LoadScene(mNextScene);
}

void StartNextScene::Reflect(eng::ClassBuilder<StartNextScene>& b) {
  b.Field("mNextScene", &StartNextScene::mNextScene)
      .Field("mPlaySceneInSeconds", &StartNextScene::mPlaySceneInSeconds)
      .Field("progressBar", &StartNextScene::progressBar)
      .Field("progressText", &StartNextScene::progressText);
}

ENG_COMPONENT(StartNextScene, 0);

}  // namespace game
