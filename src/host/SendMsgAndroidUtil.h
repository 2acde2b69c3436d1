// The game's voice to the Android host: every reportable step (a button, a
// dialog, a scene load) becomes one "invoke" call with an action string on the
// host's bridge object. Statics because every scene's senders share the one
// bridge object and callers reach the sender through Instance().
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/host/Host.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class SendMsgAndroidUtil : public eng::Component {
 public:
  // The sender of the loaded scene; looked up again whenever it is empty or gone.
  static eng::Ref<SendMsgAndroidUtil> instance;
  // The bridge object; empty until the first successful creation.
  static eng::HostObjectPtr javaObj;
  // Host bridge class: a build setting (host.json "JavaClassStr"), not code.
  static std::string JavaClassStr() { return eng::Host::BridgeClassName(); }
  static constexpr const char* methodNameStr = "invoke";

  // Reward callbacks by action string, created on the first registration.
  std::optional<std::map<std::string, std::function<void()>>> actDict;

  // The current sender, null when the scene has none. Every lookup that
  // finds the previous one gone also makes a new bridge object.
  static SendMsgAndroidUtil* Instance();
  // Forgets the sender and the bridge object (a fresh run, tests).
  static void ResetStatics();

  void ClickOpenSettingBtn(bool isOpen);
  void ClickStartGameBtn();
  void ClickPauseBtn(bool isPause);
  void ClickContinueGameBtn();
  void ClickQuitCurrentGameBtn();
  void GameOver();
  void ClickRestartGameBtn();
  void ClickExitGameBtn();
  void ClickReturnBtn();
  void ClickHomeBtn();
  void ClickBgMusicBtn(bool isOpen);
  void ClickAudioBtn(bool isOpen);
  void ClickVibrateBtn(bool isOpen);
  void ClickRankBtn(bool isOpen);
  void ClickOpenSkinBtn(bool isOpen);
  void ClickSelectBtn(const std::string& btnName);
  void ClickConfirmBtn();
  void ClickCancleBtn();
  void ClickBuyBtn();
  void ClickStoreBtn();
  void ClickSkillUpBtn(const std::string& skillName);
  void ClickUseSkillBtn();
  void ClickOpenUIBtn(const std::string& uiName, bool isOpen);
  // Asks the host for a rewarded advert; the host answers GetAndroidMsg with
  // the same key, which runs the first callback registered for it.
  void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
  void LoadScene(const std::string& scenceName);

  static void Reflect(eng::ClassBuilder<SendMsgAndroidUtil>& b);

 private:
  static void Send(const std::string& action);
};

}  // namespace game
