// Splash timing: a routine on game time, so a splash shown while the game is
// frozen waits too; the load is the immediate kind, the splash has nothing
// to show meanwhile.
#include "ui/StartNextScene.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

namespace game {

void StartNextScene::Start() { StartCoroutine(PlayNextScene()); }

eng::Routine StartNextScene::PlayNextScene() {
  co_await eng::WaitForSeconds{mPlaySceneInSeconds};
  eng::SceneManager::LoadScene(mNextScene);
}

void StartNextScene::Reflect(eng::ClassBuilder<StartNextScene>& b) {
  b.Field("mNextScene", &StartNextScene::mNextScene).Field("mPlaySceneInSeconds", &StartNextScene::mPlaySceneInSeconds);
}

ENG_COMPONENT(StartNextScene, 0);

}  // namespace game
