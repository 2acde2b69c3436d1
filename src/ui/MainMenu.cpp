// Main menu behaviour. The host hears the menu's own build index when it
// opens and the play press; without a sender in the scene (or a host) those
// messages are dropped and the menu works the same.
#include "ui/MainMenu.h"

#include <algorithm>

#include "host/SendMsgAndroidUtil.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "ui/LoadFailure.h"

namespace game {

void MainMenu::Start() {
  myAudio = GetComponent<eng::AudioSource>();
  eng::Application::SetNeverSleep(true);
  if (auto* host = SendMsgAndroidUtil::Instance())
    host->LoadScene(std::to_string(eng::SceneManager::activeSceneBuildIndex()));
}

void MainMenu::FixedUpdate() {
  if (!asyncLevelLoad) return;
  if (!LoadingSlider) {
    // Without the bar the hold is never released: the release follows it.
    eng::Log::Info("Async not loaded!");
    return;
  }
  LoadingSlider->SetValue(std::clamp(asyncLevelLoad->progress, 0.0f, 1.0f));
  if (asyncLevelLoad->progress >= 0.9f) {
    LoadingSlider->SetValue(1.0f);
    if (callonce) {
      callonce = false;
      CallHideNativeAds();
    }
  }
}

void MainMenu::PlayButton() {
  myAudio->PlayOneShot(startBtnSound);
  LoadingDailog->gameObject().SetActive(true);
  StartCoroutine(Loading("LevelSelection"));
  if (auto* host = SendMsgAndroidUtil::Instance()) host->ClickSelectBtn("PlayButton");
}

// Named for the advert it once hid; releasing the hold is all it does now.
void MainMenu::CallHideNativeAds() {
  if (asyncLevelLoad) asyncLevelLoad->allowSceneActivation = true;
}

void MainMenu::PlayButtonSound() { myAudio->Play(); }

eng::Routine MainMenu::Loading(std::string LevelName) {
  asyncLevelLoad = eng::SceneManager::LoadSceneAsync(LevelName);
  asyncLevelLoad->allowSceneActivation = false;
  std::shared_ptr<eng::AsyncOperation> load = asyncLevelLoad;
  co_await load;
  if (!load->failed) co_return;
  // Back to the menu as it was, ready for another press.
  asyncLevelLoad.reset();
  callonce = true;
  LoadingDailog->gameObject().SetActive(false);
  ShowLoadFailure(LevelName);
}

void MainMenu::Reflect(eng::ClassBuilder<MainMenu>& b) {
  b.Field("LoadingDailog", &MainMenu::LoadingDailog)
      .Field("startBtnSound", &MainMenu::startBtnSound)
      .Field("LoadingSlider", &MainMenu::LoadingSlider)
      .Op("PlayButton", &MainMenu::PlayButton)
      .Op("CallHideNativeAds", &MainMenu::CallHideNativeAds)
      .Op("PlayButtonSound", &MainMenu::PlayButtonSound);
}

ENG_COMPONENT(MainMenu, 0);

}  // namespace game
