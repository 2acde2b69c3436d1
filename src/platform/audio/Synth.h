// Building blocks of the synthesised clips: a table sine, seeded noise,
// one-pole and biquad filters, and the helpers that make loops seamless
// (whole-hertz phases, filters run twice round a loop, events that wrap past
// the end). Header-only and inline, shared by the clip recipes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng::synth {

constexpr int kFxRate = 22050;     // effects and engines: little energy above 8 kHz
constexpr int kMusicRate = 44100;  // jingles and the click keep their sparkle
constexpr double kTau = 6.283185307179586;

// ---- building blocks -------------------------------------------------------

constexpr int kSineSize = 4096;

inline const float* SineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTau * i / kSineSize));
    return t;
  }();
  return table.data();
}

// Sine of a phase given in cycles; linear interpolation in a 4096-entry table
// is accurate to about 3e-7, far below 16-bit resolution.
inline float Osc(double cycles) {
  const float* table = SineTable();
  double frac = cycles - std::floor(cycles);
  double pos = frac * kSineSize;
  int i = static_cast<int>(pos);
  if (i >= kSineSize) i = kSineSize - 1;
  float t = static_cast<float>(pos - i);
  return table[i] + (table[i + 1] - table[i]) * t;
}

// Phase in cycles of a whole-hertz tone at sample i, computed in integers so
// the tone repeats exactly every `rate` samples whatever the loop length.
inline double WholeHzCycles(std::int64_t hz, std::int64_t i, int rate) {
  return static_cast<double>((hz * i) % rate) / rate;
}

// xorshift32: tiny, fast and the same on every platform.
struct Noise {
  std::uint32_t s;
  explicit Noise(std::uint32_t seed) : s(seed ? seed : 1u) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
};

struct LowPass {
  float a = 1.0f, y = 0.0f;
  void Set(double hz, int rate) { a = static_cast<float>(1.0 - std::exp(-kTau * hz / rate)); }
  float Process(float x) {
    y += a * (x - y);
    return y;
  }
};

// Band-pass biquad with 0 dB at the centre.
struct BandPass {
  float b0 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(double hz, double q, int rate) {
    double w = kTau * hz / rate;
    double alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    b0 = static_cast<float>(alpha / a0);
    b2 = static_cast<float>(-alpha / a0);
    a1 = static_cast<float>(-2.0 * std::cos(w) / a0);
    a2 = static_cast<float>((1.0 - alpha) / a0);
  }
  float Process(float x) {
    float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

inline std::vector<float> Buffer(int rate, double seconds) {
  return std::vector<float>(static_cast<std::size_t>(std::lround(rate * seconds)), 0.0f);
}

inline double Seconds(std::size_t i, int rate) { return static_cast<double>(i) / rate; }

inline void Normalise(std::vector<float>& x, float peak) {
  float m = 0.0f;
  for (float v : x) m = std::max(m, std::fabs(v));
  if (m <= 0.0f) return;
  float g = peak / m;
  for (float& v : x) v *= g;
}

// One-shots start and end at silence so neither edge clicks.
inline void FadeEdges(std::vector<float>& x, int rate, double inSeconds, double outSeconds) {
  std::size_t in = std::min(x.size(), static_cast<std::size_t>(inSeconds * rate));
  std::size_t out = std::min(x.size(), static_cast<std::size_t>(outSeconds * rate));
  for (std::size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(out);
    x[x.size() - 1 - i] *= g * g;
  }
}

inline std::vector<float> WhiteNoise(std::size_t n, std::uint32_t seed) {
  Noise rng(seed);
  std::vector<float> x(n);
  for (float& v : x) v = rng.Next();
  return x;
}

// Runs a filter over a loop twice and keeps the second pass: the state the
// filter carries into sample 0 is then the one it had leaving the last
// sample, so the filtered loop has no seam.
template <class Filter>
std::vector<float> FilterCircular(const std::vector<float>& in, Filter filter) {
  for (float v : in) filter.Process(v);
  std::vector<float> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = filter.Process(in[i]);
  return out;
}

// Adds an event into a loop, wrapping past the end back to the start.
inline void AddWrapped(std::vector<float>& loop, std::size_t start, const std::vector<float>& event, float gain) {
  for (std::size_t i = 0; i < event.size(); ++i) loop[(start + i) % loop.size()] += event[i] * gain;
}

// A sum of whole-hertz harmonics of `baseHz`; periodic in every whole-second loop.
struct Harmonics {
  int baseHz;
  std::vector<float> amps;
  std::vector<float> phases;
  float At(std::int64_t i, int rate) const {
    float sum = 0.0f;
    for (std::size_t k = 0; k < amps.size(); ++k) {
      auto hz = static_cast<std::int64_t>(baseHz) * static_cast<std::int64_t>(k + 1);
      sum += amps[k] * Osc(WholeHzCycles(hz, i, rate) + phases[k]);
    }
    return sum;
  }
};

// Harmonic k (1-based) gets `strong` weight when it is a multiple of
// `emphasis` (the firing or blade-pass order), `weak` otherwise, both rolled
// off as k^-rolloff; phases are random but fixed so the wave sounds rough.
inline Harmonics EngineHarmonics(int baseHz, int count, int emphasis, float strong, float weak, float rolloff,
                          std::uint32_t seed) {
  Harmonics h{baseHz, {}, {}};
  Noise rng(seed);
  for (int k = 1; k <= count; ++k) {
    float w = (k % emphasis == 0) ? strong : weak;
    h.amps.push_back(w / std::pow(static_cast<float>(k), rolloff));
    h.phases.push_back(0.5f + 0.5f * rng.Next());
  }
  return h;
}

// A smooth pulse once per cycle of a whole-hertz rate, sharper for larger powers.
inline float Pulse(std::int64_t hz, std::int64_t i, int rate, int power) {
  float p = 0.5f + 0.5f * Osc(WholeHzCycles(hz, i, rate));
  float r = 1.0f;
  for (int k = 0; k < power; ++k) r *= p;
  return r;
}

inline std::vector<float> LowNoiseLoop(std::size_t n, std::uint32_t seed, double hz, int rate) {
  LowPass lp;
  lp.Set(hz, rate);
  return FilterCircular(WhiteNoise(n, seed), lp);
}

}  // namespace eng::synth
