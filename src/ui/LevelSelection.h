// The level selection: ten level buttons, unlocked up to the stored mark, the
// coin line, a back button, and the host's coin reward. The coin line and the
// locks are read once when the screen starts and not redrawn while it is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class LevelSelection : public eng::Component {
 public:
  eng::Ref<eng::Transform> LoadingDailog;
  std::shared_ptr<eng::AudioClip> startBtnSound;
  eng::Ref<eng::Slider> LoadingSlider;
  std::shared_ptr<eng::AsyncOperation> asyncLevelLoad;
  eng::Ref<eng::Text> coinsText;
  // Shown for a moment when a locked level button is pressed; optional.
  eng::Ref<eng::Text> lockedText;
  // Entry i is the button of level index i (shown as number i + 1).
  std::vector<eng::Ref<eng::GameObject>> levelBtns;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void SelectLevel(int levelno);
  void BackToMain();
  // Bound to a locked level button's press, with its level number 1 to 10:
  // says what opens it instead of doing nothing.
  void LockedLevel(int levelno);
  // Delayed call "HideLockedText".
  void HideLockedText();

  int unlockedLevels() const { return unlocklevels; }

  static void Reflect(eng::ClassBuilder<LevelSelection>& b);

 private:
  // The host's numbered reward. Static: the registration outlives this
  // screen, so it must reach the store without reaching this component.
  static void AddCoins(int num);
  void PlayButtonSound();
  eng::Routine Loading(std::string LevelName);

  eng::Ref<eng::AudioSource> myAudio;
  int unlocklevels = 0;
};

}  // namespace game
