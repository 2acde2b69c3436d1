// The timed splash: after a wait of game time it replaces itself with the
// scene at a build index. By index rather than name because the splash and
// consent screens are reached only through the build order. While it waits
// it shows how far along it is on an optional bar and label.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class StartNextScene : public eng::Component {
 public:
  int mNextScene = 1;
  float mPlaySceneInSeconds = 6.0f;
  // Both optional: the bar goes from 0 to 1 over the wait, the label reads
  // "Loading 40%".
  eng::Ref<eng::Slider> progressBar;
  eng::Ref<eng::Text> progressText;

  void Start() override;
  void Update() override;

  // Share of the wait that has passed, 0 to 1.
  float progress() const;

  static void Reflect(eng::ClassBuilder<StartNextScene>& b);

 private:
  eng::Routine PlayNextScene();
  float waited_ = 0.0f;
};

}  // namespace game
