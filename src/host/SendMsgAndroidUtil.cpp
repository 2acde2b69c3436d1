// Action strings to the host, one "invoke" call each; dropped silently when
// there is no bridge object, so the game plays the same outside the host.
#include "host/SendMsgAndroidUtil.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace eng;

namespace game {

// Turns game events into action strings and passes them through one shared bridge object to the
// host. Instance() is the one place that creates the bridge, and Send() drops everything until
// that has succeeded once, so callers go through Instance() first. Advert requests also leave a
// callback in the sender's actDict, which ReciveAndroidMsgUtil::GetAndroidMsg looks up by the same
// string when the host answers. The bridge is static, while the callbacks belong to one sender and
// go with it.
Ref<SendMsgAndroidUtil> SendMsgAndroidUtil::instance;
HostObjectPtr SendMsgAndroidUtil::javaObj;

SendMsgAndroidUtil* SendMsgAndroidUtil::Instance() {
  if (instance) return instance.get();
  // The search may find nothing, and the bridge is still created below. With no sender in the
  // scene, each call therefore searches and creates again.
  instance = Engine::Get().FindObjectOfType<SendMsgAndroidUtil>();
  std::string error;
  if (HostObjectPtr made = Host::CreateObject(JavaClassStr(), error)) {
    // Assigned only on success, so a failed creation leaves an earlier bridge in use.
    javaObj = std::move(made);
  } else {
    Log::Error("JavaObject异常");
    Log::Info("host: " + error);
  }
  return instance.get();
}

// After this, messages are dropped until Instance() runs again. Callbacks in a living sender's
// actDict stay registered.
void SendMsgAndroidUtil::ResetStatics() {
  instance.Reset();
  javaObj.reset();
}

void SendMsgAndroidUtil::Send(const std::string& action) {
  if (!javaObj) return;
  std::string error;
  // Nothing comes back from the host. A call that failed there (a Java
  // exception, cleared by the bridge) reads like a failed creation, and the
  // game goes on.
  if (!javaObj->Call(methodNameStr, {action}, error)) {
    Log::Error("JavaObject异常");
    Log::Info("host: " + error);
  }
}

void SendMsgAndroidUtil::ClickOpenSettingBtn(bool isOpen) { Send(isOpen ? "OpenSetting" : "CloseSetting"); }
void SendMsgAndroidUtil::ClickStartGameBtn() { Send("StartGame"); }
// Resuming through isPause = false sends the same string as ClickContinueGameBtn, so the host
// cannot tell the two apart.
void SendMsgAndroidUtil::ClickPauseBtn(bool isPause) { Send(isPause ? "PauseGame" : "ContinueGame"); }
void SendMsgAndroidUtil::ClickContinueGameBtn() { Send("ContinueGame"); }
void SendMsgAndroidUtil::ClickQuitCurrentGameBtn() { Send("QuitCurrentGame"); }
void SendMsgAndroidUtil::GameOver() { Send("GameOver"); }
void SendMsgAndroidUtil::ClickRestartGameBtn() { Send("RestartGame"); }
void SendMsgAndroidUtil::ClickExitGameBtn() { Send("ExitGame"); }
void SendMsgAndroidUtil::ClickReturnBtn() { Send("ReturnBtn"); }
void SendMsgAndroidUtil::ClickHomeBtn() { Send("HomeBtn"); }
void SendMsgAndroidUtil::ClickBgMusicBtn(bool isOpen) { Send(isOpen ? "OpenBgMusic" : "CloseBgMusic"); }
void SendMsgAndroidUtil::ClickAudioBtn(bool isOpen) { Send(isOpen ? "OpenAudio" : "CloseAudio"); }
void SendMsgAndroidUtil::ClickVibrateBtn(bool isOpen) { Send(isOpen ? "OpenVibrate" : "CloseVibrate"); }
void SendMsgAndroidUtil::ClickRankBtn(bool isOpen) { Send(isOpen ? "OpenRank" : "CloseRank"); }
void SendMsgAndroidUtil::ClickOpenSkinBtn(bool isOpen) { Send(isOpen ? "OpenSelectSkin" : "CloseSelectSkin"); }
// The name is appended unchecked: "Ok" gives "ClickOk", and an empty name gives just "Click".
void SendMsgAndroidUtil::ClickSelectBtn(const std::string& btnName) { Send("Click" + btnName); }
void SendMsgAndroidUtil::ClickConfirmBtn() { Send("ConfirmBtn"); }
void SendMsgAndroidUtil::ClickCancleBtn() { Send("CancleBtn"); }
void SendMsgAndroidUtil::ClickBuyBtn() { Send("BuyBtn"); }
void SendMsgAndroidUtil::ClickStoreBtn() { Send("StoreBtn"); }
void SendMsgAndroidUtil::ClickSkillUpBtn(const std::string& skillName) { Send("SkillUp" + skillName); }
void SendMsgAndroidUtil::ClickUseSkillBtn() { Send("UseSkillBtn"); }
void SendMsgAndroidUtil::ClickOpenUIBtn(const std::string& uiName, bool isOpen) {
  // The parentheses make the name follow both words: "Shop" gives "OpenShop" or "CloseShop".
  // Without them only the closing string would carry it.
  Send((isOpen ? "Open" : "Close") + uiName);
}
void SendMsgAndroidUtil::LoadScene(const std::string& scenceName) { Send("Load" + scenceName); }

// The type "Coins" is stored and sent as "RewardCoins", and the host's answer must match that key
// exactly. Entries are not removed after a reward, so whatever a callback captures must stay valid
// as long as this sender can be asked for it.
void SendMsgAndroidUtil::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
  if (adType.empty()) {
    Log::Error("广告类型为空!");
    return;
  }
  const std::string key = "Reward" + adType;
  // Without a bridge no advert can be requested, so the callback is not registered either.
  if (!javaObj) return;
  if (!actDict) actDict.emplace();
  // The first callback for a key is the one every later reward runs.
  actDict->try_emplace(key, std::move(act));
  // Sent after the registration, so an answer arriving during the call already finds its callback.
  Send(key);
}

void SendMsgAndroidUtil::Reflect(ClassBuilder<SendMsgAndroidUtil>& b) {
  using S = SendMsgAndroidUtil;
  // ClickOpenUIBtn and ClickWatchAdBtn, the two methods taking two arguments, are not registered
  // here and are called from C++ directly.
  b.Op("ClickOpenSettingBtn", &S::ClickOpenSettingBtn)
      .Op("ClickStartGameBtn", &S::ClickStartGameBtn)
      .Op("ClickPauseBtn", &S::ClickPauseBtn)
      .Op("ClickContinueGameBtn", &S::ClickContinueGameBtn)
      .Op("ClickQuitCurrentGameBtn", &S::ClickQuitCurrentGameBtn)
      .Op("GameOver", &S::GameOver)
      .Op("ClickRestartGameBtn", &S::ClickRestartGameBtn)
      .Op("ClickExitGameBtn", &S::ClickExitGameBtn)
      .Op("ClickReturnBtn", &S::ClickReturnBtn)
      .Op("ClickHomeBtn", &S::ClickHomeBtn)
      .Op("ClickBgMusicBtn", &S::ClickBgMusicBtn)
      .Op("ClickAudioBtn", &S::ClickAudioBtn)
      .Op("ClickVibrateBtn", &S::ClickVibrateBtn)
      .Op("ClickRankBtn", &S::ClickRankBtn)
      .Op("ClickOpenSkinBtn", &S::ClickOpenSkinBtn)
      .Op("ClickSelectBtn", &S::ClickSelectBtn)
      .Op("ClickConfirmBtn", &S::ClickConfirmBtn)
      .Op("ClickCancleBtn", &S::ClickCancleBtn)
      .Op("ClickBuyBtn", &S::ClickBuyBtn)
      .Op("ClickStoreBtn", &S::ClickStoreBtn)
      .Op("ClickSkillUpBtn", &S::ClickSkillUpBtn)
      .Op("ClickUseSkillBtn", &S::ClickUseSkillBtn)
      .Op("LoadScene", &S::LoadScene);
}

// The sender has no start-up step that depends on this order; it is looked up on the first
// Instance() call.
ENG_COMPONENT(SendMsgAndroidUtil, 0);

}  // namespace game
