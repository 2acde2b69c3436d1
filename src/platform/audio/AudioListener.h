// The ears of the scene: world-positioned sources are heard relative to the
// live listener (usually on the main camera). The global volume and pause are
// here too, as one listener speaks for the whole mix.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace eng {

class AudioListener : public Component {
 public:
  static void Reflect(ClassBuilder<AudioListener>& b);

  // The first live listener, or null (sources are then heard as 2D).
  static AudioListener* current();
  // Master gain 0..1 and a global pause; both process-wide.
  static void SetVolume(float v);
  static float volume();
  static void SetPause(bool paused);
  static bool pause();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
