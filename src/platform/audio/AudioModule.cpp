// The mixer module and its backends. OpenAL Soft renders the sources' state
// (one device voice per playing clip or one-shot, buffers cached per clip,
// kept for the life of the process like the clips); the silent backend
// renders nothing. Either way the sources advance the same, so game code
// cannot tell them apart. OpenAL is only tried when a window is open and
// GAME_AUDIO is not "silent", so tests never grab a device. A clip is
// synthesised when a voice first needs it: at once for a short sound (a shot
// must not lose its attack), on a worker thread for a loop or a long clip,
// whose voice then joins at the place the source has reached.
#include "platform/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace eng {

struct MixView {
  const std::vector<AudioSource*>& sources;
  const std::vector<AudioModule::Voice>& interfaceVoices;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual void Render(const MixView& mix) = 0;
  virtual void Forget(AudioSource& source) = 0;
  virtual std::vector<float> RenderLoopback(int) { return {}; }
};

namespace {

class SilentBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  void Render(const MixView&) override {}
  void Forget(AudioSource&) override {}
};

// Our space is left-handed (z forward); OpenAL's is right-handed.
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// Long clips and loops are built off the main thread.
constexpr float kSynchronousSeconds = 3.0f;

class OpenAlBackend : public AudioBackend {
 public:
  static std::unique_ptr<OpenAlBackend> Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    return Finish(device, nullptr);
  }

  // A device that mixes into memory on request (ALC_SOFT_loopback).
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, sampleRate, 0};
    auto b = Finish(device, attrs);
    if (b) b->render_ = render;
    return b;
  }

  ~OpenAlBackend() override {
    // A clip still being built must finish before its buffer list goes.
    pending_.clear();
    for (auto& [src, v] : voices_) StopVoice(v);
    for (auto& [id, s] : interface_) StopSource(s);
    for (auto& [id, buf] : buffers_) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* name() const override { return render_ ? "loopback" : "openal"; }

  void Render(const MixView& mix) override {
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
    for (AudioSource* s : mix.sources) RenderSource(*s);
    RenderInterface(mix.interfaceVoices);
    std::erase_if(pending_, [](auto& p) {
      return p.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }

  void Forget(AudioSource& source) override {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    StopVoice(it->second);
    voices_.erase(it);
  }

  std::vector<float> RenderLoopback(int frames) override {
    if (!render_ || frames <= 0) return {};
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    render_(device_, stereo.data(), frames);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
  }

 private:
  struct Voices {
    ALuint main = 0;
    std::uint64_t serial = ~0ull;
    std::map<std::uint64_t, ALuint> oneShots;
  };

  OpenAlBackend() = default;

  static std::unique_ptr<OpenAlBackend> Finish(ALCdevice* device, const ALCint* attrs) {
    ALCcontext* context = alcCreateContext(device, attrs);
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

  // The device buffer of a clip, or 0 while it is still being synthesised
  // off the main thread (the voice then starts on a later frame).
  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip, bool loops) {
    auto it = buffers_.find(clip->id());
    if (it != buffers_.end()) return it->second;
    if (!clip->ready()) {
      if (loops || clip->length() > kSynchronousSeconds) {
        if (!pending_.count(clip->id()))
          pending_[clip->id()] = std::async(std::launch::async, [clip] { clip->Prepare(); });
        return 0;
      }
      clip->Prepare();
    }
    ALuint name = 0;
    alGenBuffers(1, &name);
    auto pcm = clip->ToInt16();
    alBufferData(name, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 clip->sampleRate());
    buffers_[clip->id()] = name;
    return name;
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

  // A voice on `buffer` from `offset` seconds, playing at once unless held.
  static ALuint StartVoice(ALuint buffer, float offset, bool held) {
    ALuint s = 0;
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(s, AL_SEC_OFFSET, offset);
    if (!held) alSourcePlay(s);
    return s;
  }

  // Held voices pause where they are and play on when released.
  static void Hold(ALuint s, bool held) {
    if (!s) return;
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (held && state == AL_PLAYING) alSourcePause(s);
    else if (!held && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(s);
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
    // The app in the background holds every voice where it is.
    bool held = src.held() || AudioListener::pause();
    if (!src.mainPlaying() || !src.clip) {
      StopSource(v.main);
      v.serial = src.playSerial();
    } else if (v.serial != src.playSerial() || !v.main) {
      StopSource(v.main);
      if (ALuint buffer = BufferFor(src.clip, src.loop)) {
        v.main = StartVoice(buffer, src.time(), held);
        v.serial = src.playSerial();
      }
    }
    if (v.main) {
      alSourcei(v.main, AL_LOOPING, src.loop ? AL_TRUE : AL_FALSE);
      Place(v.main, src, gain);
      Hold(v.main, held);
    }
    // One-shots: start new ones, drop the ones the source has finished.
    std::map<std::uint64_t, ALuint> keep;
    for (const auto& shot : src.oneShots()) {
      ALuint s = 0;
      if (auto it = v.oneShots.find(shot.id); it != v.oneShots.end()) {
        s = it->second;
        v.oneShots.erase(it);
      } else if (ALuint buffer = BufferFor(shot.clip, false)) {
        s = StartVoice(buffer, static_cast<float>(shot.position), held);
      } else {
        continue;
      }
      Place(s, src, gain * std::clamp(shot.volumeScale, 0.0f, 1.0f));
      Hold(s, held);
      keep[shot.id] = s;
    }
    for (auto& [id, s] : v.oneShots) StopSource(s);
    v.oneShots = std::move(keep);
  }

  void RenderInterface(const std::vector<AudioModule::Voice>& voices) {
    float groupGain = AudioListener::groupMuted(AudioGroup::Interface) ? 0.0f : 1.0f;
    std::map<std::uint64_t, ALuint> keep;
    for (const auto& voice : voices) {
      ALuint s = 0;
      if (auto it = interface_.find(voice.id); it != interface_.end()) {
        s = it->second;
        interface_.erase(it);
      } else if (ALuint buffer = BufferFor(voice.clip, false)) {
        s = StartVoice(buffer, static_cast<float>(voice.position), AudioListener::pause());
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      } else {
        continue;
      }
      alSourcef(s, AL_GAIN, groupGain * std::clamp(voice.volumeScale, 0.0f, 1.0f));
      Hold(s, AudioListener::pause());
      keep[voice.id] = s;
    }
    for (auto& [id, s] : interface_) StopSource(s);
    interface_ = std::move(keep);
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::map<std::uint64_t, ALuint> buffers_;                // by clip id
  std::map<std::uint64_t, std::future<void>> pending_;     // clips being built, by id
  std::map<AudioSource*, Voices> voices_;
  std::map<std::uint64_t, ALuint> interface_;              // by voice id
};

bool WantDevice() {
  const char* env = std::getenv("GAME_AUDIO");
  if (env && std::strcmp(env, "silent") == 0) return false;
  return !Application::isHeadless();
}

std::uint64_t NextVoiceId() {
  static std::uint64_t next = 1;
  return next++;
}

}  // namespace

AudioModule::AudioModule(Engine& engine) : EngineModule(engine) { UseSilentBackend(!WantDevice()); }

AudioModule::~AudioModule() = default;

void AudioModule::UseSilentBackend(bool silent) {
  if (!silent) {
    if (backend_ && std::strcmp(backend_->name(), "openal") == 0) return;
    backend_.reset();  // one context at a time
    if (auto al = OpenAlBackend::Open()) {
      backend_ = std::move(al);
      Log::Device("audio: OpenAL device opened");
      return;
    }
    Log::Device("audio: no sound device, using the silent backend");
  }
  backend_ = std::make_unique<SilentBackend>();
}

bool AudioModule::UseLoopbackBackend(int sampleRate) {
  backend_.reset();
  if (auto al = OpenAlBackend::OpenLoopback(sampleRate)) {
    backend_ = std::move(al);
    return true;
  }
  backend_ = std::make_unique<SilentBackend>();
  return false;
}

std::vector<float> AudioModule::RenderLoopback(int frames) { return backend_->RenderLoopback(frames); }

std::string AudioModule::backendName() const { return backend_->name(); }

void AudioModule::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::Forget(AudioSource& source) {
  std::erase(sources_, &source);
  backend_->Forget(source);
}

void AudioModule::NoteStarted(const AudioSource& source, const AudioClip& clip) {
  if (source.group == AudioGroup::Interface) interfaceStartedThisFrame_.push_back(clip.id());
}

void AudioModule::PlayInterface(std::shared_ptr<AudioClip> clip, float volume) {
  if (!clip || clip->length() <= 0) return;
  pendingInterface_.push_back({std::move(clip), volume, 0.0, 0});
}

std::vector<const AudioSource*> AudioModule::heldSources() const {
  std::vector<const AudioSource*> out;
  for (const AudioSource* s : sources_)
    if (s->held()) out.push_back(s);
  return out;
}

void AudioModule::LateSystems(float) {
  // Real frame time: interface sounds and music run on while a dialog holds
  // game time at 0; world sounds wait with the world.
  float dt = AudioListener::pause() ? 0.0f : engine().unscaledDeltaTime();
  worldHeld_ = worldPauseRequested_ || engine().timeScale() <= kStoppedTimeScale;
  for (AudioSource* s : sources_) s->Advance(dt, worldHeld_ && s->group == AudioGroup::World);

  for (Voice& v : interfaceVoices_) v.position += dt;
  std::erase_if(interfaceVoices_, [](const Voice& v) { return v.position >= v.clip->length(); });
  for (Voice& v : pendingInterface_) {
    auto& started = interfaceStartedThisFrame_;
    if (std::find(started.begin(), started.end(), v.clip->id()) != started.end()) continue;
    started.push_back(v.clip->id());  // two clicks in one frame are one click
    v.id = NextVoiceId();
    interfaceVoices_.push_back(std::move(v));
  }
  pendingInterface_.clear();
  interfaceStartedThisFrame_.clear();

  backend_->Render({sources_, interfaceVoices_});
}

void AudioModule::OnSceneUnloaded() {}

}  // namespace eng
