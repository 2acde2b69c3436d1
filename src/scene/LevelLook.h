// A level's own light, sky and haze: a dawn harbour, a noon desert, an
// overcast coast. The gameplay scene holds every level under one sun and one
// set of render settings, so the level root carries these values and hands
// them over when the hub switches the level on; the scene's values stand for
// a level without one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class LevelLook : public eng::Component {
 public:
  eng::Color sunColor{1, 0.96f, 0.88f, 1};
  float sunIntensity = 1.05f;
  eng::Vector3 sunAngles{50, -30, 0};  // Euler degrees of the sun's light: x is its height
  eng::Color ambientLight{0.42f, 0.45f, 0.5f, 1};
  eng::Color skyColor{0.55f, 0.72f, 0.92f, 1};
  eng::Color fogColor{0.72f, 0.8f, 0.88f, 1};
  float fogStart = 80;
  float fogEnd = 330;

  // Applies the look to the scene's first light and render settings; a
  // scene without them keeps what it has.
  void Apply();

  void OnEnable() override;
  static void Reflect(eng::ClassBuilder<LevelLook>& b);
};

}  // namespace game
