// Storage and conversion for mono clips. Float samples are clamped when turned
// into integers so a slightly hot synthesised clip cannot wrap around.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Stores a clip as float or int16 samples and converts between them on reading. The sample count
// and a process-unique id are fixed at construction, while a deferred clip keeps a builder that
// Prepare runs once. Code that reads floats_ must go through Prepare first, as floatSamples does.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A zero or negative rate becomes 22050, so length() never divides by zero.
int CheckedRate(int rate) { return rate > 0 ? rate : 22050; }
}  // namespace

// count_ is declared before floats_, so it takes the size before the vector is moved away; keep
// that member order.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(CheckedRate(sampleRate)),
      format_(Format::Float32),
      count_(samples.size()),
      floats_(std::move(samples)),
      id_(NextId()) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(CheckedRate(sampleRate)),
      format_(Format::Int16),
      count_(samples.size()),
      ints_(std::move(samples)),
      id_(NextId()) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::size_t sampleCount, Builder build)
    : name_(std::move(name)),
      sampleRate_(CheckedRate(sampleRate)),
      format_(Format::Float32),
      count_(sampleCount),
      build_(std::move(build)),
      ready_(build_ == nullptr),
      id_(NextId()) {
  // Without a builder the clip is silence of the stated length, ready at once.
  if (!build_) floats_.assign(count_, 0.0f);
}

float AudioClip::length() const { return static_cast<float>(count_) / static_cast<float>(sampleRate_); }

void AudioClip::Prepare() const {
  if (ready()) return;
  std::call_once(once_, [this] {
    std::vector<float> x = build_();
    x.resize(count_, 0.0f);
    floats_ = std::move(x);
    build_ = nullptr;
    // Must come last: the release store pairs with the acquire in ready(), so a thread that sees
    // true also sees the finished samples.
    ready_.store(true, std::memory_order_release);
  });
}

const std::vector<float>& AudioClip::floatSamples() const {
  Prepare();
  return floats_;
}

const std::vector<std::int16_t>& AudioClip::int16Samples() const { return ints_; }

float AudioClip::Sample(std::size_t i) const {
  if (i >= count_) return 0.0f;
  if (format_ == Format::Int16) {
    // 32768 keeps -32768 at exactly -1; +32767 lands just under 1.
    return static_cast<float>(ints_[i]) / 32768.0f;
  }
  return floatSamples()[i];
}

std::vector<std::int16_t> AudioClip::ToInt16() const {
  if (format_ == Format::Int16) return ints_;
  const std::vector<float>& floats = floatSamples();
  std::vector<std::int16_t> out(floats.size());
  for (std::size_t i = 0; i < floats.size(); ++i) {
    float v = floats[i];
    if (!(v == v)) v = 0.0f;  // NaN would otherwise convert to an arbitrary value
    v = std::clamp(v, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 rounds to
    // 16384.
    out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
  }
  return out;
}

}  // namespace eng
