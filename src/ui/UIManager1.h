// The dialogs of the gameplay scene and the coin and progress operations
// behind their buttons. It sits on the mission hub's object, starts after the
// hub (it reads GameManager::instance at start) and is handed the outcome
// once through GameOverUI. Every user-visible step is told to the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mission/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

class UIManager1 : public eng::Component {
 public:
  // Economy constants.
  static constexpr int kRepairCost = 100000;
  static constexpr int kBazookaPrice = 30000;
  static constexpr float kRefusalDelay = 2.0f;
  static constexpr float kPurchaseDelay = 4.0f;
  static constexpr float kLoseDelay = 2.5f;

  std::shared_ptr<eng::AsyncOperation> asyncLevelLoad;
  eng::Ref<eng::Transform> helpDailog;
  eng::Ref<eng::Transform> pauseDailog;
  eng::Ref<eng::Transform> LoadingDailog;
  eng::Ref<eng::Transform> gameWinDailog;
  eng::Ref<eng::Transform> gameLoseDailog;
  eng::Ref<eng::Transform> missionDailog;
  eng::Ref<eng::Transform> buyBazookaDialog;
  eng::Ref<eng::Transform> repairPlaneDialog;
  eng::Ref<eng::Transform> startingStoryDialog;
  std::vector<eng::Ref<eng::GameObject>> planeWheels;
  eng::Ref<eng::Slider> LoadingSlider;
  std::shared_ptr<eng::AudioClip> gameWin;
  std::shared_ptr<eng::AudioClip> gameLose;
  std::vector<eng::Ref<eng::AudioSource>> stopAudios;
  eng::Ref<eng::GameObject> repairBtn;
  eng::Ref<eng::GameObject> cancelBtn;
  eng::Ref<eng::GameObject> cantRepairTextBox;
  eng::Ref<eng::GameObject> BuyBtn;
  eng::Ref<eng::GameObject> DontBuyBtn;
  eng::Ref<eng::GameObject> CantBuyText;
  eng::Ref<eng::GameObject> nextLevelBtn;
  eng::Ref<eng::Text> rewardText;
  eng::Ref<eng::Text> missionText;
  // Optional line of the lose dialog that says why the mission was lost.
  eng::Ref<eng::Text> loseReasonText;
  bool repaired = false;

  // The lose dialog's line for a cause.
  static std::string LossText(LossCause cause);

  void Start() override;
  void Update() override;

  // Dialogs (bound to buttons unless said).
  void ShowStartStoryDailog();
  void CloseStartStoryDailog();
  void ActiveMissionDailog();
  void DeActiveMissionDailog();
  void HelpOK();
  void PauseGame();
  void ResumeGame();
  void RestartGame();
  void MainMenu();
  // Called once per mission by GameManager::GameOver.
  void GameOverUI(bool status);

  // Progress and purchases.
  void UnlockNextLevel();
  void NextLevel();
  void ShowRepairPlaneDialog();
  void RepairPlane();
  void CancelRepairPlane();
  void ShowBuyBazookaDialog();
  void UnlockBazooka();
  void DontUnlockBazooka();

  int rewardedCoins() const { return rewarded; }
  bool wheelsHidden() const { return !DisableOnce; }

  static void Reflect(eng::ClassBuilder<UIManager1>& b);

 private:
  void PlayButtonSound();
  eng::Routine Loading(std::string LevelName);
  void disablePlaneTyres();
  void RewardCoins();
  void Repaired();
  void BazookaUnlocked();
  void CallGameOver();
  void SwitchAudios(bool on);

  eng::Ref<eng::AudioSource> myAudio;
  bool DisableOnce = true;
  int rewarded = 0;
  // Where a load that fails gives the player back: the win or lose dialog
  // once the mission has ended, and the level to return to after NextLevel.
  eng::Ref<eng::Transform> endDialog_;
  int levelBeforeNext_ = -1;
};

}  // namespace game
