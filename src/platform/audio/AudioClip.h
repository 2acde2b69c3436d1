// A mono sound held in memory: name, sample rate and samples (float or int16).
// Clips are immutable once built and shared by std::shared_ptr, so sources and
// the mixer can hold one without caring who made it or how long it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  // Scene files name a clip by its library name ("gunshot"); see AudioSource.cpp.
  static constexpr const char* kAssetKind = "AudioClip";
  enum class Format { Float32, Int16 };

  // Sample rates are positive (the synthesised set uses 22050 and 44100);
  // float samples are expected in [-1, 1] and clamped on conversion.
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  Format format() const { return format_; }
  std::size_t sampleCount() const;
  float length() const;  // seconds

  // Sample i as a float in [-1, 1], whatever the storage.
  float Sample(std::size_t i) const;
  // Empty unless the clip is stored in that format.
  const std::vector<float>& floatSamples() const { return floats_; }
  const std::vector<std::int16_t>& int16Samples() const { return ints_; }
  // The samples as 16-bit integers, the one format every audio output accepts.
  std::vector<std::int16_t> ToInt16() const;

  // Unique for the life of the process; caches key on it instead of on the
  // address, which a later clip may reuse.
  std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  int sampleRate_;
  Format format_;
  std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
  std::uint64_t id_;
};

}  // namespace eng
