// The mixer module and its two backends. OpenAL Soft renders the sources'
// state (one device voice per playing clip or one-shot, buffers cached per
// clip); the silent backend renders nothing. Either way the sources advance
// the same, so game code cannot tell them apart. OpenAL is only tried when a
// window is open and GAME_AUDIO is not "silent", so tests never grab a device.
#include "platform/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace eng {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual void Render(const std::vector<AudioSource*>& sources) = 0;
  virtual void Forget(AudioSource& source) = 0;
};

namespace {

class SilentBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  void Render(const std::vector<AudioSource*>&) override {}
  void Forget(AudioSource&) override {}
};

// Our space is left-handed (z forward); OpenAL's is right-handed.
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

class OpenAlBackend : public AudioBackend {
 public:
  static std::unique_ptr<OpenAlBackend> Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
      if (context) alcDestroyContext(context);
      alcCloseDevice(device);
      return nullptr;
    }
    auto b = std::unique_ptr<OpenAlBackend>(new OpenAlBackend());
    b->device_ = device;
    b->context_ = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return b;
  }

  ~OpenAlBackend() override {
    for (auto& [src, v] : voices_) StopVoice(v);
    for (auto& [id, buf] : buffers_) alDeleteBuffers(1, &buf.name);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* name() const override { return "openal"; }

  void Render(const std::vector<AudioSource*>& sources) override {
    float master = AudioListener::pause() ? 0.0f : AudioListener::volume();
    alListenerf(AL_GAIN, master);
    if (AudioListener* l = AudioListener::current()) {
      ALfloat pos[3], orient[6];
      ToAl(l->transform().position(), pos);
      ToAl(l->transform().forward(), orient);
      ToAl(l->transform().up(), orient + 3);
      alListenerfv(AL_POSITION, pos);
      alListenerfv(AL_ORIENTATION, orient);
    }
    for (AudioSource* s : sources) RenderSource(*s);
    DropUnusedBuffers();
  }

  void Forget(AudioSource& source) override {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    StopVoice(it->second);
    voices_.erase(it);
  }

 private:
  struct Buffer {
    ALuint name = 0;
    std::weak_ptr<AudioClip> clip;
  };
  struct Voices {
    ALuint main = 0;
    std::uint64_t serial = ~0ull;
    std::map<std::uint64_t, ALuint> oneShots;
  };

  OpenAlBackend() = default;

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers_.find(clip->id());
    if (it != buffers_.end()) return it->second.name;
    Buffer b;
    b.clip = clip;
    alGenBuffers(1, &b.name);
    auto pcm = clip->ToInt16();
    alBufferData(b.name, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 clip->sampleRate());
    buffers_[clip->id()] = b;
    return b.name;
  }

  // Clips that nothing holds any more free their device memory.
  void DropUnusedBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.name);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void StopSource(ALuint& s) {
    if (!s) return;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
    s = 0;
  }

  static void StopVoice(Voices& v) {
    StopSource(v.main);
    for (auto& [id, s] : v.oneShots) StopSource(s);
    v.oneShots.clear();
  }

  static void Place(ALuint s, const AudioSource& src, float gain) {
    alSourcef(s, AL_GAIN, gain);
    alSourcef(s, AL_PITCH, std::clamp(src.pitch, 0.01f, 4.0f));
    ALfloat pos[3] = {0, 0, 0};
    bool spatial = src.spatialBlend >= 0.5f && AudioListener::current();
    alSourcei(s, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    if (spatial) ToAl(src.transform().position(), pos);
    alSourcefv(s, AL_POSITION, pos);
    alSourcef(s, AL_REFERENCE_DISTANCE, std::max(0.01f, src.minDistance));
    alSourcef(s, AL_MAX_DISTANCE, std::max(src.minDistance, src.maxDistance));
  }

  void RenderSource(AudioSource& src) {
    Voices& v = voices_[&src];
    float gain = src.effectiveVolume();
    if (!src.mainPlaying() || !src.clip) {
      StopSource(v.main);
    } else if (v.serial != src.playSerial() || !v.main) {
      StopSource(v.main);
      alGenSources(1, &v.main);
      alSourcei(v.main, AL_BUFFER, static_cast<ALint>(BufferFor(src.clip)));
      alSourcef(v.main, AL_SEC_OFFSET, src.time());
      alSourcePlay(v.main);
    }
    v.serial = src.playSerial();
    if (v.main) {
      alSourcei(v.main, AL_LOOPING, src.loop ? AL_TRUE : AL_FALSE);
      Place(v.main, src, gain);
    }
    // One-shots: start new ones, drop the ones the source has finished.
    std::map<std::uint64_t, ALuint> keep;
    for (const auto& shot : src.oneShots()) {
      ALuint s = 0;
      if (auto it = v.oneShots.find(shot.id); it != v.oneShots.end()) {
        s = it->second;
        v.oneShots.erase(it);
      } else {
        alGenSources(1, &s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferFor(shot.clip)));
        alSourcePlay(s);
      }
      Place(s, src, gain * std::clamp(shot.volumeScale, 0.0f, 1.0f));
      keep[shot.id] = s;
    }
    for (auto& [id, s] : v.oneShots) StopSource(s);
    v.oneShots = std::move(keep);
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::map<std::uint64_t, Buffer> buffers_;
  std::map<AudioSource*, Voices> voices_;
};

bool WantDevice() {
  const char* env = std::getenv("GAME_AUDIO");
  if (env && std::strcmp(env, "silent") == 0) return false;
  return !Application::isHeadless();
}

}  // namespace

AudioModule::AudioModule(Engine& engine) : EngineModule(engine) { UseSilentBackend(!WantDevice()); }

AudioModule::~AudioModule() = default;

void AudioModule::UseSilentBackend(bool silent) {
  if (!silent) {
    if (backend_ && std::strcmp(backend_->name(), "openal") == 0) return;
    if (auto al = OpenAlBackend::Open()) {
      backend_ = std::move(al);
      Log::Info("audio: OpenAL device opened");
      return;
    }
    Log::Info("audio: no sound device, using the silent backend");
  }
  backend_ = std::make_unique<SilentBackend>();
}

std::string AudioModule::backendName() const { return backend_->name(); }

void AudioModule::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::Forget(AudioSource& source) {
  std::erase(sources_, &source);
  backend_->Forget(source);
}

void AudioModule::LateSystems(float) {
  // Real frame time: sounds run on while a dialog holds game time at 0.
  float dt = AudioListener::pause() ? 0.0f : engine().unscaledDeltaTime();
  for (AudioSource* s : sources_) s->Advance(dt);
  backend_->Render(sources_);
}

void AudioModule::OnSceneUnloaded() {}

}  // namespace eng
