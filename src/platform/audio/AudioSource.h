// A sound emitter on a scene object: a clip with volume, pitch, mute, loop and
// play-on-start, plus fire-and-forget one-shots. Playback position is tracked
// here, on unscaled (real) frame time times the pitch, so playing/stopped
// reads the same with a sound device or on the silent backend. Each source
// belongs to a group: world sounds hold their place while game time is
// stopped (see AudioModule), interface sounds and music play on, and the
// player's settings mute music or the rest by group.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace eng {

// Scene field "group": "world" (the default), "interface" or "music".
enum class AudioGroup { World, Interface, Music };
const char* AudioGroupName(AudioGroup group);

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;  // scene field "clip": a clip name
  float volume = 1.0f;              // 0..1 (clamped when mixed)
  float pitch = 1.0f;               // playback speed; <= 0 holds the position
  bool mute = false;                // silent but still advancing
  bool loop = false;
  bool playOnAwake = true;          // plays when enabled (start and every re-enable)
  float spatialBlend = 0.0f;        // 0: 2D, 1: positioned in the world
  float minDistance = 1.0f, maxDistance = 500.0f;
  AudioGroup group = AudioGroup::World;

  static void Reflect(ClassBuilder<AudioSource>& b);

  // Restarts the clip from the beginning (no-op without a clip).
  void Play();
  void Stop();   // stops the clip and every one-shot
  void Pause();
  void UnPause();
  // Plays a clip over whatever else plays, at volume * volumeScale; not
  // affected by Stop of the main clip's loop flag.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  // The main clip or a one-shot is audible-or-would-be (mute does not count).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip.
  float time() const { return static_cast<float>(position_); }
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
  // Bumped whenever Play/Stop/Pause/UnPause changes the main voice; the mixer
  // compares it to know when to restart its device voice.
  std::uint64_t playSerial() const { return serial_; }
  // Effective gain sent to the device: 0 when muted, or when the player's
  // settings mute this source's group.
  float effectiveVolume() const;
  // Held in place by the mixer this frame (a world sound while time is stopped).
  bool held() const { return held_; }

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by the audio module once per frame with unscaled frame time; a
  // held source keeps its place (and its one-shots theirs).
  void Advance(float realDt, bool held);

  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.0f;
    double position = 0;
    std::uint64_t id = 0;
  };
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  bool mainPlaying() const { return playing_ && !paused_; }

 private:
  bool started_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool held_ = false;
  double position_ = 0;
  std::uint64_t serial_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace eng
