// The timed splash: after a wait of game time it replaces itself with the
// scene at a build index. By index rather than name because the splash and
// consent screens are reached only through the build order.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class StartNextScene : public eng::Component {
 public:
  int mNextScene = 1;
  float mPlaySceneInSeconds = 6.0f;

  void Start() override;

  static void Reflect(eng::ClassBuilder<StartNextScene>& b);

 private:
  eng::Routine PlayNextScene();
};

}  // namespace game
