// A mono sound held in memory: name, sample rate and samples (float or int16).
// Clips are immutable once built and shared by std::shared_ptr, so sources and
// the mixer can hold one without caring who made it or how long it lives. A
// clip may also be deferred: its length is known at once, its samples are
// made by a builder the first time anything reads them, so a run that never
// renders sound (headless, or a clip never heard) never pays for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  // Scene files name a clip by its library name ("gunshot"); see AudioSource.cpp.
  static constexpr const char* kAssetKind = "AudioClip";
  enum class Format { Float32, Int16 };
  using Builder = std::function<std::vector<float>()>;

  // Sample rates are positive (the synthesised set uses 22050 and 44100);
  // float samples are expected in [-1, 1] and clamped on conversion.
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);
  // Deferred: `sampleCount` float samples from `build`, run once on first
  // read (from any thread; a second reader waits for the first). A builder
  // that returns another length is padded with silence or cut to it, so the
  // length every source already counted with stays true.
  AudioClip(std::string name, int sampleRate, std::size_t sampleCount, Builder build);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  Format format() const { return format_; }
  std::size_t sampleCount() const { return count_; }
  float length() const;  // seconds

  // False while a deferred clip has not been built yet; reading never blocks
  // on a clip for which this is true.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Builds a deferred clip now (no-op once built).
  void Prepare() const;

  // Sample i as a float in [-1, 1], whatever the storage.
  float Sample(std::size_t i) const;
  // Empty unless the clip is stored in that format.
  const std::vector<float>& floatSamples() const;
  const std::vector<std::int16_t>& int16Samples() const;
  // The samples as 16-bit integers, the one format every audio output accepts.
  std::vector<std::int16_t> ToInt16() const;

  // Unique for the life of the process; caches key on it instead of on the
  // address, which a later clip may reuse.
  std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  int sampleRate_;
  Format format_;
  std::size_t count_;
  mutable std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
  mutable Builder build_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> ready_{true};
  std::uint64_t id_;
};

}  // namespace eng
