// Listener registry and the process-wide master volume and pause.
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

// Keeps the enabled listeners in the order they were enabled, beside the process-wide mix
// settings.
ENG_COMPONENT(AudioListener, 0);

namespace {
struct State {
  std::vector<AudioListener*> live;
  float volume = 1.0f;
  bool paused = false;
  // Indexed directly by the AudioGroup value, which must therefore stay within 0 to 2.
  bool muted[3] = {false, false, false};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void AudioListener::Reflect(ClassBuilder<AudioListener>&) {}

AudioListener* AudioListener::current() { return S().live.empty() ? nullptr : S().live.front(); }

// std::clamp would let NaN through, so any value that is not finite becomes silence.
void AudioListener::SetVolume(float v) { S().volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float AudioListener::volume() { return S().volume; }
void AudioListener::SetPause(bool paused) { S().paused = paused; }
bool AudioListener::pause() { return S().paused; }
void AudioListener::SetGroupMuted(AudioGroup group, bool muted) { S().muted[static_cast<int>(group)] = muted; }
bool AudioListener::groupMuted(AudioGroup group) { return S().muted[static_cast<int>(group)]; }

void AudioListener::OnEnable() { S().live.push_back(this); }
void AudioListener::OnDisable() { std::erase(S().live, this); }
// Erasing an absent pointer does nothing, so this may follow OnDisable; it keeps a destroyed
// listener out of the list.
void AudioListener::OnDestroy() { std::erase(S().live, this); }

}  // namespace eng
