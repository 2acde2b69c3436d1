// The mixer: once per frame (step 7) it advances every live source and hands
// the voices to a backend — OpenAL Soft when a device opens in a windowed
// run, a silent backend otherwise. Sources own the observable state; the
// backend only renders it, so both backends read the same to game code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

class AudioBackend;
class AudioSource;

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(Engine& engine);
  ~AudioModule() override;
  int order() const override { return 100; }
  void LateSystems(float dt) override;
  void OnSceneUnloaded() override;

  // "openal" or "silent".
  std::string backendName() const;
  // Forces the silent backend (or tries OpenAL again when false and windowed).
  void UseSilentBackend(bool silent);

  // Live sources register while enabled; Forget also drops device voices.
  void Add(AudioSource& source);
  void Forget(AudioSource& source);
  size_t sourceCount() const { return sources_.size(); }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
};

}  // namespace eng
