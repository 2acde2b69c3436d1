// The mixer: once per frame (step 7) it advances every live source and hands
// the voices to a backend — OpenAL Soft when a device opens in a windowed
// run, a silent backend otherwise, or OpenAL's loopback (mixed into memory)
// for tests that listen. Sources own the observable state; the backend only
// renders it, so every backend reads the same to game code.
//
// While game time is stopped (time scale at or below kStoppedTimeScale: the
// pause, the briefing, the dialogs) or while PauseWorldAudio() is in force,
// sources of the world group hold their place; interface sounds and music
// play on. ResumeWorldAudio() and time running again let them go on from
// where they were. AudioListener::SetPause silences everything (the app in
// the background).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace eng {

class AudioBackend;

class AudioModule : public EngineModule {
 public:
  static constexpr float kStoppedTimeScale = 0.01f;

  explicit AudioModule(Engine& engine);
  ~AudioModule() override;
  int order() const override { return 100; }
  void LateSystems(float dt) override;
  void OnSceneUnloaded() override;

  // "openal", "loopback" or "silent".
  std::string backendName() const;
  // Forces the silent backend (or tries OpenAL again when false and windowed).
  void UseSilentBackend(bool silent);
  // OpenAL mixing into memory at `sampleRate`, for tests that listen to the
  // mix; false (and the silent backend) when OpenAL cannot do it.
  bool UseLoopbackBackend(int sampleRate);
  // The next `frames` samples of the loopback mix, mono (the mean of left and
  // right); empty on other backends.
  std::vector<float> RenderLoopback(int frames);

  // The explicit world pause (lifecycle, a host asking for quiet), on top of
  // the automatic one while time is stopped.
  void PauseWorldAudio() { worldPauseRequested_ = true; }
  void ResumeWorldAudio() { worldPauseRequested_ = false; }
  // World sources are held (as of the last audio update).
  bool worldHeld() const { return worldHeld_; }
  // The live sources the mixer holds in place right now.
  std::vector<const AudioSource*> heldSources() const;

  // The engine's own interface voice (button clicks): plays `clip` once in
  // the interface group, unless an interface source starts the same clip in
  // the same frame — a button whose handler clicks is heard once.
  void PlayInterface(std::shared_ptr<AudioClip> clip, float volume = 1.0f);
  int interfaceVoiceCount() const { return static_cast<int>(interfaceVoices_.size()); }

  // Live sources register while enabled; Forget also drops device voices.
  void Add(AudioSource& source);
  void Forget(AudioSource& source);
  size_t sourceCount() const { return sources_.size(); }
  // Sources report each clip they start (for the interface voice's dedup).
  void NoteStarted(const AudioSource& source, const AudioClip& clip);

  // An interface voice is a one-shot of no source.
  using Voice = AudioSource::OneShot;
  const std::vector<Voice>& interfaceVoices() const { return interfaceVoices_; }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<Voice> interfaceVoices_;
  std::vector<Voice> pendingInterface_;
  std::vector<std::uint64_t> interfaceStartedThisFrame_;  // clip ids
  bool worldPauseRequested_ = false;
  bool worldHeld_ = false;
};

}  // namespace eng
