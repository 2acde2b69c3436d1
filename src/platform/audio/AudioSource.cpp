// Source state machine and the "AudioClip" asset kind. The source itself
// keeps position and playing/paused, advanced by the audio module on real
// frame time, so the backend never has to be asked what is playing.
#include "platform/audio/AudioSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace eng {

// Keeps each source's playback as plain state: playing and paused flags, a position in seconds, a
// list of one-shots and a serial that tells the mixer something changed. The playback calls edit
// that state at once, and Advance moves it on each frame and retires clips that have run out.
// Enabling puts the source on the AudioModule's list, while disabling or destroying stops it
// before taking it off. The helpers at the top turn scene JSON into clips and groups.
ENG_COMPONENT(AudioSource, 0);

namespace {

// Ids start at 1, so they differ from the 0 of a default OneShot. Relaxed order is enough because
// only uniqueness matters.
std::uint64_t NextOneShotId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Scene files give a clip as its library name, "gunshot", or {"name": "gunshot"}.
std::shared_ptr<void> LoadClipAsset(const std::string& text, std::string& error) {
  // With exceptions off, malformed text gives a discarded value, neither string nor object, and so
  // ends in the error branch.
  auto v = nlohmann::json::parse(text, nullptr, false);
  std::string name;
  if (v.is_string()) name = v.get<std::string>();
  else if (v.is_object() && v.contains("name") && v["name"].is_string()) name = v["name"].get<std::string>();
  else {
    error = "an audio clip is given by name, e.g. \"gunshot\"";
    return nullptr;
  }
  const auto& names = ClipLibrary::Names();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    error = "unknown audio clip \"" + name + "\"";
    return nullptr;
  }
  return ClipLibrary::Get(name);
}

// Writes the group only on a match, so a bad value leaves it as it was. A new group must be added
// to this list, to AudioGroupName and to the message below.
std::string ReadGroup(AudioSource& s, const std::string& json) {
  auto v = nlohmann::json::parse(json, nullptr, false);
  if (v.is_string()) {
    for (AudioGroup g : {AudioGroup::World, AudioGroup::Interface, AudioGroup::Music}) {
      if (v.get<std::string>() == AudioGroupName(g)) {
        s.group = g;
        return "";
      }
    }
  }
  return "expected \"world\", \"interface\" or \"music\"";
}

const bool g_clipKind [[maybe_unused]] = [] {
  AssetRegistry::AddKind(AudioClip::kAssetKind, LoadClipAsset);
  return true;
}();

AudioModule* ModuleOf(const Component& c) {
  return &c.gameObject().engine().Module<AudioModule>();
}

}  // namespace

const char* AudioGroupName(AudioGroup group) {
  switch (group) {
    case AudioGroup::Interface: return "interface";
    case AudioGroup::Music: return "music";
    default: return "world";
  }
}

void AudioSource::Reflect(ClassBuilder<AudioSource>& b) {
  b.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("mute", &AudioSource::mute)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend, "0 = 2D, 1 = 3D")
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .CustomField("group", &AudioSource::group, ReadGroup);
  b.Op("Play", &AudioSource::Play).Op("Stop", &AudioSource::Stop).Op("Pause", &AudioSource::Pause);
  b.Op("UnPause", &AudioSource::UnPause);
}

void AudioSource::Play() {
  // A disabled source stays silent, as the player would hear it.
  if (!clip || !isLive()) return;
  ModuleOf(*this)->NoteStarted(*this, *clip);
  playing_ = true;
  paused_ = false;
  position_ = 0;
  ++serial_;
}

void AudioSource::Stop() {
  // Tested before the state is cleared; stopping an idle source leaves the serial alone.
  if (playing_ || paused_ || !oneShots_.empty()) ++serial_;
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  // playing_ stays true during a pause, so UnPause goes on from the same position. One-shots are
  // not paused.
  if (!playing_ || paused_) return;
  paused_ = true;
  ++serial_;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  ++serial_;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !isLive() || oneShot->length() <= 0) return;
  // Must come before the push, since the move there empties oneShot.
  ModuleOf(*this)->NoteStarted(*this, *oneShot);
  oneShots_.push_back({std::move(oneShot), volumeScale, 0.0, NextOneShotId()});
}

bool AudioSource::isPlaying() const { return mainPlaying() || !oneShots_.empty(); }

float AudioSource::effectiveVolume() const {
  if (mute || AudioListener::groupMuted(group)) return 0.0f;
  // clamp would let NaN through. Infinity also becomes 0, while 1.5 becomes 1.
  float v = std::isfinite(volume) ? volume : 0.0f;
  return std::clamp(v, 0.0f, 1.0f);
}

// The first start waits for Start, so fields set in code right after
// AddComponent count; later re-enables play at once.
void AudioSource::OnEnable() {
  ModuleOf(*this)->Add(*this);
  if (started_ && playOnAwake && clip) Play();
}

void AudioSource::Start() {
  started_ = true;
  // A clip that code began before Start is not sent back to its beginning.
  if (playOnAwake && clip && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* m = gameObject().engine().FindModule<AudioModule>()) m->Forget(*this);
}

void AudioSource::OnDestroy() {
  Stop();
  if (auto* m = gameObject().engine().FindModule<AudioModule>()) m->Forget(*this);
}

void AudioSource::Advance(float realDt, bool held) {
  held_ = held;
  if (held) return;
  // A 0.02 s frame at pitch 1.5 steps 0.03 s; a negative or non-finite pitch steps 0.
  double step = static_cast<double>(realDt) * (std::isfinite(pitch) ? std::max(pitch, 0.0f) : 0.0f);
  if (playing_ && !paused_) {
    double len = clip ? clip->length() : 0.0;
    position_ += step;
    // Covers a clip removed during play, and keeps a zero length away from fmod, which would
    // return NaN.
    if (len <= 0) {
      playing_ = false;
      position_ = 0;
    } else if (position_ >= len) {
      if (loop) {
        // Keeps the overshoot: in a 1 s loop, 1.02 becomes 0.02. The serial stays put, so wrapping
        // does not look like a restart.
        position_ = std::fmod(position_, len);
      } else {
        playing_ = false;
        position_ = 0;
        ++serial_;
      }
    }
  }
  for (auto& s : oneShots_) s.position += step;
  // The clip is never null here because PlayOneShot refuses null. One-shots ignore loop.
  std::erase_if(oneShots_, [](const OneShot& s) { return s.position >= s.clip->length(); });
}

}  // namespace eng
