// In-mission dialogs, rewards and the two coin purchases. Timed steps are
// delayed calls of this component's own operations, on game time, so a pause
// holds a purchase's delay. The host hears of each step through the sender of
// the scene; without one (or without a bridge) the game plays the same.
#include "ui/UIManager1.h"

#include <algorithm>

#include "host/SendMsgAndroidUtil.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/LevelIndices.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "ui/CoinStore.h"
#include "ui/LoadFailure.h"
#include "vehicles/PlaneController.h"

namespace game {

namespace {

// The win line: a word in the interface's language, then " : +", the coins
// and "$" (the form the host's screens know).
constexpr const char* kRewardPrefix = "Reward : +";

// Does not check for null, so the scene must assign every dialog that is passed in.
void SetActive(const eng::Ref<eng::Transform>& t, bool on) { t->gameObject().SetActive(on); }

SendMsgAndroidUtil* Host() { return SendMsgAndroidUtil::Instance(); }

// 0 for an index outside the ten levels.
int RewardFor(int level) {
  // The cases are level indices from 0: the player's level 1 is case 0 and pays 10000, level 10 is
  // case 9 and pays 35000.
  switch (level) {
    case 0: return 10000;
    case 1: case 2: return 15000;
    case 3: case 4: case 5: case 6: return 20000;
    case 7: case 8: return 25000;
    case 9: return 35000;
    default: return 0;
  }
}

}  // namespace

void UIManager1::Start() {
  myAudio = GetComponent<eng::AudioSource>();
  GameManager& gm = GameManager::instance.Checked();
  if (gm.currentLevel == 0) ShowStartStoryDailog();
  const int showHelp = CoinStore::Get(keys::showHelp);
  ActiveMissionDailog();
  // The key stays 0 until HelpOK stores 1, so the help opens over the briefing at each mission
  // start until it has been acknowledged.
  if (showHelp == 0) SetActive(helpDailog, true);
  // Has to follow ActiveMissionDailog, which sets the scale to 0.01. Game time then stands still
  // until a later step, such as closing the briefing, sets it to 1.
  eng::Time::SetTimeScale(0);
  if (auto* host = Host()) host->LoadScene("GamePlay");
}

void UIManager1::Update() {
  if (asyncLevelLoad) {
    if (LoadingSlider) {
      LoadingSlider->SetValue(std::clamp(asyncLevelLoad->progress, 0.0f, 1.0f));
    } else {
      eng::Log::Info("Async not loaded!");
    }
  }
  // Before the hub has a stage (or once its scene is going) there is no plane to look at.
  GameManager* gm = GameManager::instance.get();
  // Tested every frame because the player may take over a plane at any point in the mission; the
  // latch in disablePlaneTyres keeps the work to one pass.
  if (gm && gm->activePlayer && gm->activePlayer->GetComponent<PlaneController>()) disablePlaneTyres();
}

void UIManager1::ShowStartStoryDailog() {
  SetActive(startingStoryDialog, true);
  CoinStore::Set(keys::GameStarted, 1);
}

void UIManager1::CloseStartStoryDailog() { SetActive(startingStoryDialog, false); }

void UIManager1::ActiveMissionDailog() {
  SetActive(missionDailog, true);
  const GameManager& gm = GameManager::instance.Checked();
  // The active level must carry a LevelObjectives component, as its text is read without a check.
  missionText->SetText(gm.activeLevel->GetComponent<LevelObjectives>()->Mission);
  eng::Time::SetTimeScale(0.01f);
}

void UIManager1::DeActiveMissionDailog() {
  missionText->SetText(" ");
  SetActive(missionDailog, false);
  eng::Time::SetTimeScale(1);
  // The countdown is started when the briefing closes, not when the scene loads, so reading the
  // briefing takes nothing from the player's time.
  GameManager::instance->StartTimerNow();
}

void UIManager1::HelpOK() {
  PlayButtonSound();
  SetActive(helpDailog, false);
  CoinStore::Set(keys::showHelp, 1);
  CoinStore::Save();
}

// Freezes game time, disables the sources in stopAudios and opens the dialog. Delayed calls run on
// game time, so a purchase in progress waits as well. ResumeGame undoes the same three things.
void UIManager1::PauseGame() {
  PlayButtonSound();
  eng::Time::SetTimeScale(0);
  SwitchAudios(false);
  SetActive(pauseDailog, true);
  if (auto* host = Host()) host->ClickPauseBtn(true);
}

void UIManager1::ResumeGame() {
  PlayButtonSound();
  eng::Time::SetTimeScale(1);
  SwitchAudios(true);
  SetActive(pauseDailog, false);
  if (auto* host = Host()) host->ClickContinueGameBtn();
}

void UIManager1::RestartGame() {
  PlayButtonSound();
  // Undoes the pause before leaving. If the load fails, Loading freezes the game again and reopens
  // the pause dialog.
  eng::Time::SetTimeScale(1);
  SetActive(pauseDailog, false);
  SetActive(LoadingDailog, true);
  StartCoroutine(Loading("GamePlay"));
  if (auto* host = Host()) host->ClickRestartGameBtn();
}

void UIManager1::MainMenu() {
  PlayButtonSound();
  // The main menu's own code does not set the time scale, so it is put back to 1 here and not left
  // at the 0 of the pause.
  eng::Time::SetTimeScale(1);
  SetActive(pauseDailog, false);
  SetActive(LoadingDailog, true);
  StartCoroutine(Loading("MainMenu"));
  if (auto* host = Host()) host->ClickSelectBtn("ReturnMainMenu");
}

// Shows the end of the mission. A win unlocks, pays, saves and then announces; a loss shows its
// cause and changes nothing in the store. Both note their dialog in endDialog_, which is how
// Loading knows where to return if the next scene will not load.
void UIManager1::GameOverUI(bool status) {
  if (status) {
    SetActive(gameWinDailog, true);
    UnlockNextLevel();
    // The last level has no next one; hiding the button also keeps NextLevel from storing an index
    // past the end.
    if (GameManager::instance->currentLevel == levels::kLast) nextLevelBtn->SetActive(false);
    RewardCoins();
    // The unlock and the coins reach the disk before the next frame: a phone
    // may kill the game behind the win dialog.
    CoinStore::Save();
    // Uses `rewarded`, which RewardCoins has just set, so the order matters. Winning level index 2
    // gives "Reward : +15000$".
    rewardText->SetText(kRewardPrefix + std::to_string(rewarded) + "$");
    myAudio->PlayOneShot(gameWin);
    if (auto* host = Host()) host->ClickOpenUIBtn("GameWin", true);
    endDialog_ = gameWinDailog;
  } else {
    SetActive(gameLoseDailog, true);
    // The hub's lossCause has to be set before this runs, or the text names the wrong reason. The
    // label itself is optional.
    if (loseReasonText) loseReasonText->SetText(LossText(GameManager::instance->lossCause));
    endDialog_ = gameLoseDailog;
    myAudio->PlayOneShot(gameLose);
    if (auto* host = Host()) host->ClickOpenUIBtn("GameLose", true);
  }
  SwitchAudios(false);
}

void UIManager1::PlayButtonSound() { myAudio->Play(); }

std::string UIManager1::LossText(LossCause cause) {
  // There is no default case, so a compiler that checks enum switches can point out a cause added
  // later without a text. Unknown, or a value outside the enum, reaches the general sentence
  // below.
  switch (cause) {
    case LossCause::TimeRanOut: return "Time ran out.";
    case LossCause::Killed: return "You were killed.";
    case LossCause::Drowned: return "You drowned.";
    case LossCause::Crashed: return "You crashed.";
    case LossCause::ShotDown: return "Your plane was shot down.";
    case LossCause::MissionRefused: return "Mission refused: it cannot be done without the bazooka.";
    case LossCause::Unknown: break;
  }
  return "The mission is lost.";
}

// Starts the load and waits for its result. Success needs nothing more here; failure undoes what
// the pressed button did: the loading dialog, the stored level, and the pause if the mission was
// still running.
eng::Routine UIManager1::Loading(std::string LevelName) {
  asyncLevelLoad = eng::SceneManager::LoadSceneAsync(LevelName);
  // Held separately from the member, which Update reads for the slider, so this routine judges the
  // load it started.
  std::shared_ptr<eng::AsyncOperation> load = asyncLevelLoad;
  co_await load;
  if (!load->failed) co_return;
  // The scene stays: back to the dialog the button was pressed in, the end
  // dialog of a finished mission, or else the pause dialog it came from.
  asyncLevelLoad.reset();
  SetActive(LoadingDailog, false);
  // Set only by a press of NextLevel. If index 3 was won, the store already says 4; it goes back
  // to 3, otherwise another press would move on to 5 and skip a level.
  if (levelBeforeNext_ >= 0) {
    CoinStore::Set(keys::CurrentLevel, levelBeforeNext_);
    CoinStore::Save();
    // Back to "nothing to undo", so a later failed restart does not write the old level again.
    levelBeforeNext_ = -1;
  }
  // A finished mission returns to its win or loss dialog. Without one the mission is still
  // running, so the freeze and the silence that the button lifted are restored with the pause
  // dialog.
  if (endDialog_) {
    SetActive(endDialog_, true);
  } else {
    eng::Time::SetTimeScale(0);
    SwitchAudios(false);
    SetActive(pauseDailog, true);
  }
  ShowLoadFailure(LevelName);
}

void UIManager1::disablePlaneTyres() {
  // Lets one pass through and then closes, which is what allows Update to call this each frame.
  // The flag is also a scene field, so a scene that sets it to false keeps the wheels.
  if (!DisableOnce) return;
  DisableOnce = false;
  for (const auto& wheel : planeWheels) wheel->SetActive(false);
}

void UIManager1::SwitchAudios(bool on) {
  // Disables or enables each listed source as a whole; a source missing from the list keeps
  // playing through a pause.
  for (const auto& source : stopAudios) source->SetEnabled(on);
}

// ---------------------------------------------------------------- progress and coins

void UIManager1::UnlockNextLevel() {
  const int c = CoinStore::Get(keys::CurrentLevel);
  // Indices run from 0 to 9, so 9 has no following level to open.
  if (c > 8) return;
  // Only winning the highest unlocked level moves the mark, by one.
  const int unlocked = CoinStore::Get(keys::UnlockLevels);
  // With the mark at 3, winning index 3 moves it to 4, while replaying index 1 leaves it at 3.
  if (unlocked == c) CoinStore::Set(keys::UnlockLevels, unlocked + 1);
}

void UIManager1::RewardCoins() {
  const int reward = RewardFor(GameManager::instance->currentLevel);
  // An index without a reward leaves both the stored coins and `rewarded` as they were.
  if (reward == 0) return;
  rewarded = reward;
  // Pays on each call, a replayed level included. Saving is left to the caller, which writes the
  // coins together with the unlock.
  CoinStore::Set(keys::Coins, CoinStore::CoinSum(CoinStore::Get(keys::Coins), rewarded));
}

void UIManager1::NextLevel() {
  PlayButtonSound();
  eng::Time::SetTimeScale(1);
  SetActive(gameWinDailog, false);
  SetActive(LoadingDailog, true);
  // The old index is kept so that Loading can put it back if the scene fails; the new one is saved
  // before the load because the scene name does not say which level to play.
  levelBeforeNext_ = CoinStore::Get(keys::CurrentLevel);
  CoinStore::Set(keys::CurrentLevel, levelBeforeNext_ + 1);
  CoinStore::Save();
  StartCoroutine(Loading("GamePlay"));
  if (auto* host = Host()) host->ClickSelectBtn("NextLevel");
}

void UIManager1::ShowRepairPlaneDialog() { SetActive(repairPlaneDialog, true); }

void UIManager1::RepairPlane() {
  const int coins = CoinStore::Get(keys::Coins);
  // A balance equal to the cost is enough and leaves 0. A refusal takes no coins; it shows the
  // text, then closes the dialog after kRefusalDelay.
  if (coins < kRepairCost) {
    cantRepairTextBox->SetActive(true);
    Invoke("CancelRepairPlane", kRefusalDelay);
    return;
  }
  CoinStore::Set(keys::Coins, coins - kRepairCost);
  CoinStore::Save();
  // Both buttons go while the repair is pending, so a second press cannot charge again and a
  // cancel cannot close a repair already paid for.
  repairBtn->SetActive(false);
  cancelBtn->SetActive(false);
  Invoke("Repaired", kPurchaseDelay);
}

void UIManager1::Repaired() {
  SetActive(repairPlaneDialog, false);
  // Set when the delay is over, not at payment, so code that waits for the flag sees the repair
  // after the dialog has closed.
  repaired = true;
}

void UIManager1::CancelRepairPlane() { SetActive(repairPlaneDialog, false); }

void UIManager1::ShowBuyBazookaDialog() { SetActive(buyBazookaDialog, true); }

void UIManager1::UnlockBazooka() {
  const int coins = CoinStore::Get(keys::Coins);
  if (coins < kBazookaPrice) {
    CantBuyText->SetActive(true);
    Invoke("DontUnlockBazooka", kRefusalDelay);
    Invoke("CallGameOver", kLoseDelay);
    return;
  }
  // Paid and saved now, with a note that the bazooka is owed: a run that
  // ends before it is granted (a kill, a restart) leaves the note for the
  // next mission start to turn into the bazooka, so the coins are never
  // spent for nothing.
  CoinStore::Set(keys::Coins, coins - kBazookaPrice);
  CoinStore::Set(keys::BazookaPurchasePending, 1);
  CoinStore::Save();
  // Hidden for the length of the delay, so the purchase can be neither paid twice nor declined
  // after payment.
  BuyBtn->SetActive(false);
  DontBuyBtn->SetActive(false);
  Invoke("BazookaUnlocked", kPurchaseDelay);
}

void UIManager1::BazookaUnlocked() {
  SetActive(buyBazookaDialog, false);
  CoinStore::Set(keys::BazookaUpgraded, 1);
  // The grant and the settling of the note both come before the one save, so they reach the disk
  // together.
  CoinStore::SettlePendingPurchase();
  CoinStore::Save();
}

void UIManager1::DontUnlockBazooka() {
  SetActive(buyBazookaDialog, false);
  // Turning the purchase down still ends the mission, but only after kLoseDelay, once the dialog
  // is gone.
  Invoke("CallGameOver", kLoseDelay);
}

// Goes through the hub so that the loss carries its cause; LossText has the bazooka sentence for
// MissionRefused.
void UIManager1::CallGameOver() { GameManager::instance->LoseBecause(LossCause::MissionRefused); }

// The delayed calls above name their targets as strings, such as "Repaired" and "BazookaUnlocked".
// Each of those names is registered here as an operation, so a rename has to change the method,
// its entry and the Invoke together.
void UIManager1::Reflect(eng::ClassBuilder<UIManager1>& b) {
  b.Field("helpDailog", &UIManager1::helpDailog)
      .Field("pauseDailog", &UIManager1::pauseDailog)
      .Field("LoadingDailog", &UIManager1::LoadingDailog)
      .Field("gameWinDailog", &UIManager1::gameWinDailog)
      .Field("gameLoseDailog", &UIManager1::gameLoseDailog)
      .Field("missionDailog", &UIManager1::missionDailog)
      .Field("buyBazookaDialog", &UIManager1::buyBazookaDialog)
      .Field("repairPlaneDialog", &UIManager1::repairPlaneDialog)
      .Field("startingStoryDialog", &UIManager1::startingStoryDialog)
      .Field("planeWheels", &UIManager1::planeWheels)
      .Field("LoadingSlider", &UIManager1::LoadingSlider)
      .Field("gameWin", &UIManager1::gameWin)
      .Field("gameLose", &UIManager1::gameLose)
      .Field("stopAudios", &UIManager1::stopAudios)
      .Field("myAudio", &UIManager1::myAudio)
      .Field("repairBtn", &UIManager1::repairBtn)
      .Field("cancelBtn", &UIManager1::cancelBtn)
      .Field("cantRepairTextBox", &UIManager1::cantRepairTextBox)
      .Field("BuyBtn", &UIManager1::BuyBtn)
      .Field("DontBuyBtn", &UIManager1::DontBuyBtn)
      .Field("CantBuyText", &UIManager1::CantBuyText)
      .Field("nextLevelBtn", &UIManager1::nextLevelBtn)
      .Field("rewardText", &UIManager1::rewardText)
      .Field("loseReasonText", &UIManager1::loseReasonText)
      .Field("missionText", &UIManager1::missionText)
      .Field("DisableOnce", &UIManager1::DisableOnce)
      .Field("repaired", &UIManager1::repaired)
      .Field("rewarded", &UIManager1::rewarded)
      .Op("ShowStartStoryDailog", &UIManager1::ShowStartStoryDailog)
      .Op("CloseStartStoryDailog", &UIManager1::CloseStartStoryDailog)
      .Op("ActiveMissionDailog", &UIManager1::ActiveMissionDailog)
      .Op("DeActiveMissionDailog", &UIManager1::DeActiveMissionDailog)
      .Op("HelpOK", &UIManager1::HelpOK)
      .Op("PauseGame", &UIManager1::PauseGame)
      .Op("ResumeGame", &UIManager1::ResumeGame)
      .Op("RestartGame", &UIManager1::RestartGame)
      .Op("MainMenu", &UIManager1::MainMenu)
      .Op("GameOverUI", &UIManager1::GameOverUI)
      .Op("PlayButtonSound", &UIManager1::PlayButtonSound)
      .Op("UnlockNextLevel", &UIManager1::UnlockNextLevel)
      .Op("RewardCoins", &UIManager1::RewardCoins)
      .Op("NextLevel", &UIManager1::NextLevel)
      .Op("ShowRepairPlaneDialog", &UIManager1::ShowRepairPlaneDialog)
      .Op("RepairPlane", &UIManager1::RepairPlane)
      .Op("Repaired", &UIManager1::Repaired)
      .Op("CancelRepairPlane", &UIManager1::CancelRepairPlane)
      .Op("ShowBuyBazookaDialog", &UIManager1::ShowBuyBazookaDialog)
      .Op("UnlockBazooka", &UIManager1::UnlockBazooka)
      .Op("BazookaUnlocked", &UIManager1::BazookaUnlocked)
      .Op("DontUnlockBazooka", &UIManager1::DontUnlockBazooka)
      .Op("CallGameOver", &UIManager1::CallGameOver);
}

// After the mission hub (-100), whose `instance` the opening sequence reads.
ENG_COMPONENT(UIManager1, 10);

}  // namespace game
