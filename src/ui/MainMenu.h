// The main menu: a play button that leads to the level selection behind a
// loading screen. The load is held at 0.9 and released from the physics step
// once the slider shows full, so the player always sees the bar complete.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/ui/Slider.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class MainMenu : public eng::Component {
 public:
  eng::Ref<eng::Transform> LoadingDailog;
  std::shared_ptr<eng::AudioClip> startBtnSound;
  eng::Ref<eng::Slider> LoadingSlider;
  std::shared_ptr<eng::AsyncOperation> asyncLevelLoad;

  void Start() override;
  void FixedUpdate() override;

  void PlayButton();

  // The held load has been released (tests, trace).
  bool released() const { return !callonce; }

  static void Reflect(eng::ClassBuilder<MainMenu>& b);

 private:
  void CallHideNativeAds();
  void PlayButtonSound();
  eng::Routine Loading(std::string LevelName);

  eng::Ref<eng::AudioSource> myAudio;
  bool callonce = true;
};

}  // namespace game
