// Level selection behaviour. A level button may carry a child named "Lock"
// (the padlock picture); it is shown exactly while the button is locked, so
// what the player sees always matches what the button does.
#include "ui/LevelSelection.h"

#include <algorithm>

#include "host/ReciveAndroidMsgUtil.h"
#include "host/SendMsgAndroidUtil.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "ui/CoinStore.h"
#include "ui/LoadFailure.h"

namespace game {

namespace {

constexpr float kLockedNoticeSeconds = 2.0f;

// Looks at direct children and sets each one named "Lock"; a button without such a child is left
// as it is.
void ShowLock(eng::GameObject& btnObj, bool locked) {
  eng::Transform& t = btnObj.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    eng::GameObject& child = t.GetChild(i).gameObject();
    if (child.name() == "Lock") child.SetActive(locked);
  }
}

}  // namespace

void LevelSelection::Awake() {
  if (ReciveAndroidMsgUtil* receiver = ReciveAndroidMsgUtil::Instance()) receiver->rewardAct = &LevelSelection::AddCoins;
}

void LevelSelection::Start() {
  myAudio = GetComponent<eng::AudioSource>();
  // Settled before the coins and the unlock mark are read below, so the screen shows the store as
  // it stands afterwards.
  CoinStore::SettlePendingPurchase();
  coinsText->text = "$ : " + std::to_string(CoinStore::Get(keys::Coins));
  unlocklevels = CoinStore::Get(keys::UnlockLevels);
  // A mark beyond the list (a store edited by hand) opens what exists.
  const int last = std::min(unlocklevels, static_cast<int>(levelBtns.size()) - 1);
  // The mark is a level index, so it is itself included: with ten buttons, mark 3 opens indices 0
  // to 3 and mark 12 is cut to 9. An empty list gives -1 and the loop does not run.
  for (int i = 0; i <= last; ++i) levelBtns[static_cast<size_t>(i)]->GetComponent<eng::Button>()->interactable = true;
  // Runs after the unlocking pass because the padlock follows the button's final state, including
  // a button the scene itself left interactable.
  for (const auto& btnObj : levelBtns) {
    if (!btnObj) continue;
    if (eng::Ref<eng::Button> b = btnObj->GetComponent<eng::Button>()) ShowLock(*btnObj, !b->interactable);
  }
  eng::Application::SetNeverSleep(true);
}

void LevelSelection::FixedUpdate() {
  // Null until a button starts a load, and again after a failed one.
  if (!asyncLevelLoad) return;
  if (LoadingSlider)
    LoadingSlider->SetValue(std::clamp(asyncLevelLoad->progress, 0.0f, 1.0f));
  else
    eng::Log::Info("Async not loaded!");
}

void LevelSelection::SelectLevel(int levelno) {
  myAudio->PlayOneShot(startBtnSound);
  // Buttons count from 1 and the store from 0, so level 3 is stored as 2. The scene is loaded by
  // name alone; the choice travels in the store, written before the load begins.
  CoinStore::Set(keys::CurrentLevel, levelno - 1);
  CoinStore::Save();
  LoadingDailog->gameObject().SetActive(true);
  StartCoroutine(Loading("GamePlay"));
  if (auto* host = SendMsgAndroidUtil::Instance()) host->ClickSelectBtn("SelectLevel" + std::to_string(levelno));
}

void LevelSelection::BackToMain() {
  myAudio->Play();
  LoadingDailog->gameObject().SetActive(true);
  StartCoroutine(Loading("MainMenu"));
  if (auto* host = SendMsgAndroidUtil::Instance()) host->ClickReturnBtn();
}

void LevelSelection::LockedLevel(int levelno) {
  if (!lockedText) return;
  myAudio->Play();
  std::string why = "Level " + std::to_string(levelno) + " is locked";
  // Level 4 names level 3 as the one to win; level 1 has none before it, so the hint is left out.
  if (levelno > 1) why += ": win level " + std::to_string(levelno - 1) + " to open it";
  lockedText->SetText(why + ".");
  lockedText->gameObject().SetActive(true);
  // Drops the hide left by an earlier press. With presses at 0 and 1.5 seconds the notice goes at
  // 3.5, not at 2.
  CancelInvoke("HideLockedText");
  Invoke("HideLockedText", kLockedNoticeSeconds);
}

void LevelSelection::HideLockedText() {
  if (lockedText) lockedText->gameObject().SetActive(false);
}

void LevelSelection::AddCoins(int num) { CoinStore::AddCoins(num); }

void LevelSelection::PlayButtonSound() { myAudio->Play(); }

// The name is taken by value because the routine still needs it after the caller's string is gone.
eng::Routine LevelSelection::Loading(std::string LevelName) {
  asyncLevelLoad = eng::SceneManager::LoadSceneAsync(LevelName);
  // A copy of its own, so the routine checks the load it started even if the member is replaced
  // during the wait.
  std::shared_ptr<eng::AsyncOperation> load = asyncLevelLoad;
  co_await load;
  if (!load->failed) co_return;
  // Stops FixedUpdate from feeding the slider with the failed load.
  asyncLevelLoad.reset();
  LoadingDailog->gameObject().SetActive(false);
  ShowLoadFailure(LevelName);
}

void LevelSelection::Reflect(eng::ClassBuilder<LevelSelection>& b) {
  b.Field("LoadingDailog", &LevelSelection::LoadingDailog)
      .Field("startBtnSound", &LevelSelection::startBtnSound)
      .Field("LoadingSlider", &LevelSelection::LoadingSlider)
      .Field("coinsText", &LevelSelection::coinsText)
      .Field("levelBtns", &LevelSelection::levelBtns)
      .Field("lockedText", &LevelSelection::lockedText)
      .Op("SelectLevel", &LevelSelection::SelectLevel)
      .Op("BackToMain", &LevelSelection::BackToMain)
      .Op("LockedLevel", &LevelSelection::LockedLevel)
      .Op("HideLockedText", &LevelSelection::HideLockedText)
      .Op("PlayButtonSound", &LevelSelection::PlayButtonSound);
}

ENG_COMPONENT(LevelSelection, 0);

}  // namespace game
