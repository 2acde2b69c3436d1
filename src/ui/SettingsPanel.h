// The player's settings: music, sound and vibration switches, kept in the
// store (absent reads as on) and applied to the mixer the moment they change,
// told to the host, and a quit button where the platform allows one. The
// component sits on an object that is always live, so the stored choice is
// applied when each scene loads; the panel it opens is plain interface.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class SendMsgAndroidUtil;

class SettingsPanel : public eng::Component {
 public:
  eng::Ref<eng::Transform> panel;  // the panel root, shown by OpenSetting
  eng::Ref<eng::Text> musicLabel;
  eng::Ref<eng::Text> soundLabel;
  eng::Ref<eng::Text> vibrateLabel;
  eng::Ref<eng::GameObject> quitBtn;        // hidden where the game cannot quit itself
  eng::Ref<eng::RectTransform> closeBtn;    // centred when the quit button is hidden

  void Awake() override;
  void Start() override;

  void OpenSetting();
  void CloseSetting();
  void ToggleMusic();
  void ToggleSound();
  void ToggleVibrate();
  void QuitGame();

  // The stored choices.
  static bool musicOn();
  static bool soundOn();
  static bool vibrateOn();
  // Mutes the mixer's groups as the store says: music, and the rest (world
  // and interface) for sound. Called at start-up and by every panel.
  static void ApplyStored();

  static void Reflect(eng::ClassBuilder<SettingsPanel>& b);

 private:
  void ShowLabels();
  // Flips one switch: stored and saved, applied, shown, told to the host.
  void Flip(const char* key, bool (*isOn)(), void (SendMsgAndroidUtil::*tell)(bool));
};

}  // namespace game
