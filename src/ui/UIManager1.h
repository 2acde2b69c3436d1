// The dialogs of the gameplay scene, on the mission hub's object. The hub
// hands it the mission's outcome once through GameOverUI.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

// Fields and the outcome hand-over only for now; the dialogs come with their
// own component work.
class UIManager1 : public eng::Component {
 public:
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
  bool repaired = false;

  void GameOverUI(bool status);

  static void Reflect(eng::ClassBuilder<UIManager1>& b);

 private:
  eng::Ref<eng::AudioSource> myAudio;
  bool DisableOnce = true;
  int rewarded = 0;
};

}  // namespace game
