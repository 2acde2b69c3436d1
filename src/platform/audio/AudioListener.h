// The ears of the scene: world-positioned sources are heard relative to the
// live listener (usually on the main camera). The global volume, pause and
// the player's per-group mutes are here too, as one listener speaks for the
// whole mix; they are process-wide, so they outlast scene loads.
#pragma once

#include "platform/audio/AudioSource.h"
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
  // Everything silent and held in place (the app in the background).
  static void SetPause(bool paused);
  static bool pause();
  // Mutes one group (the settings' music and sound switches); sources go on
  // advancing, so unmuting brings them back where they would be.
  static void SetGroupMuted(AudioGroup group, bool muted);
  static bool groupMuted(AudioGroup group);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
