// Storage and conversion for mono clips. Float samples are clamped when turned
// into integers so a slightly hot synthesised clip cannot wrap around.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {
namespace {
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

int CheckedRate(int rate) { return rate > 0 ? rate : 22050; }
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(CheckedRate(sampleRate)),
      format_(Format::Float32),
      floats_(std::move(samples)),
      id_(NextId()) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(CheckedRate(sampleRate)),
      format_(Format::Int16),
      ints_(std::move(samples)),
      id_(NextId()) {}

std::size_t AudioClip::sampleCount() const {
  return format_ == Format::Float32 ? floats_.size() : ints_.size();
}

float AudioClip::length() const { return static_cast<float>(sampleCount()) / static_cast<float>(sampleRate_); }

float AudioClip::Sample(std::size_t i) const {
  if (i >= sampleCount()) return 0.0f;
  if (format_ == Format::Float32) return floats_[i];
  // 32768 keeps -32768 at exactly -1; +32767 lands just under 1.
  return static_cast<float>(ints_[i]) / 32768.0f;
}

std::vector<std::int16_t> AudioClip::ToInt16() const {
  if (format_ == Format::Int16) return ints_;
  std::vector<std::int16_t> out(floats_.size());
  for (std::size_t i = 0; i < floats_.size(); ++i) {
    float v = floats_[i];
    if (!(v == v)) v = 0.0f;  // NaN would otherwise convert to an arbitrary value
    v = std::clamp(v, -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
  }
  return out;
}

}  // namespace eng
