// Registration of the dialogs' scene fields. The dialogs themselves come with
// their own component work; until then the outcome is accepted and ignored.
#include "ui/UIManager1.h"

namespace game {

void UIManager1::GameOverUI(bool /*status*/) {}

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
      .Field("missionText", &UIManager1::missionText)
      .Field("DisableOnce", &UIManager1::DisableOnce)
      .Field("repaired", &UIManager1::repaired)
      .Field("rewarded", &UIManager1::rewarded)
      .Op("GameOverUI", &UIManager1::GameOverUI);
}

ENG_COMPONENT(UIManager1, 10);

}  // namespace game
