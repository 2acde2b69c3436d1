// Synthesis of the game's clips from noise, filters and harmonic sums, with
// fixed seeds so every run (and every test) hears the same samples. Loops are
// made seamless by construction: every partial and modulation completes a
// whole number of periods in the loop, filtered noise is run round the loop
// twice so the filter state at the seam matches, and timed events (blade
// slaps, track clanks) wrap around the end. A table-driven sine keeps the
// whole set well under a few milliseconds of work.
#include "platform/audio/ClipLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr int kFxRate = 22050;     // effects and engines: little energy above 8 kHz
constexpr int kMusicRate = 44100;  // jingles and the click keep their sparkle
constexpr double kTau = 6.283185307179586;

// ---- building blocks -------------------------------------------------------

constexpr int kSineSize = 4096;

const float* SineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTau * i / kSineSize));
    return t;
  }();
  return table.data();
}

// Sine of a phase given in cycles; linear interpolation in a 4096-entry table
// is accurate to about 3e-7, far below 16-bit resolution.
float Osc(double cycles) {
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
double WholeHzCycles(std::int64_t hz, std::int64_t i, int rate) {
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

std::vector<float> Buffer(int rate, double seconds) {
  return std::vector<float>(static_cast<std::size_t>(std::lround(rate * seconds)), 0.0f);
}

double Seconds(std::size_t i, int rate) { return static_cast<double>(i) / rate; }

void Normalise(std::vector<float>& x, float peak) {
  float m = 0.0f;
  for (float v : x) m = std::max(m, std::fabs(v));
  if (m <= 0.0f) return;
  float g = peak / m;
  for (float& v : x) v *= g;
}

// One-shots start and end at silence so neither edge clicks.
void FadeEdges(std::vector<float>& x, int rate, double inSeconds, double outSeconds) {
  std::size_t in = std::min(x.size(), static_cast<std::size_t>(inSeconds * rate));
  std::size_t out = std::min(x.size(), static_cast<std::size_t>(outSeconds * rate));
  for (std::size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(out);
    x[x.size() - 1 - i] *= g * g;
  }
}

std::vector<float> WhiteNoise(std::size_t n, std::uint32_t seed) {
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
void AddWrapped(std::vector<float>& loop, std::size_t start, const std::vector<float>& event, float gain) {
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
Harmonics EngineHarmonics(int baseHz, int count, int emphasis, float strong, float weak, float rolloff,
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
float Pulse(std::int64_t hz, std::int64_t i, int rate, int power) {
  float p = 0.5f + 0.5f * Osc(WholeHzCycles(hz, i, rate));
  float r = 1.0f;
  for (int k = 0; k < power; ++k) r *= p;
  return r;
}

// ---- one-shots --------------------------------------------------------------

// A one-shot: `sample(t)` once per sample, in order, so the filters and
// phases it keeps advance as in a plain loop; then the edges are faded and
// the whole normalised to `peak`.
template <class Sample>
std::vector<float> OneShot(int rate, double seconds, double fadeIn, double fadeOut, float peak, Sample sample) {
  auto x = Buffer(rate, seconds);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = sample(Seconds(i, rate));
  FadeEdges(x, rate, fadeIn, fadeOut);
  Normalise(x, peak);
  return x;
}

std::vector<float> Gunshot() {
  const int sr = kFxRate;
  Noise rng(0x9E3779B9u);
  LowPass body, tail;
  body.Set(1800, sr);
  tail.Set(500, sr);
  double phase = 0;
  return OneShot(sr, 0.5, 0.0005, 0.04, 0.9f, [&](double t) {
    float w = rng.Next();
    float crack = w * static_cast<float>(std::exp(-t / 0.008));
    float b = body.Process(w) * static_cast<float>(2.0 * std::exp(-t / 0.05));
    float room = tail.Process(w) * static_cast<float>(2.5 * std::exp(-t / 0.16));
    phase += (55.0 + 110.0 * std::exp(-t / 0.03)) / sr;
    float thump = Osc(phase) * static_cast<float>(std::exp(-t / 0.07));
    return 0.6f * crack + 0.8f * b + 0.35f * room + 0.9f * thump;
  });
}

std::vector<float> Rocket() {
  const int sr = kFxRate;
  Noise rng(0x1234567u);
  LowPass lp1, lp2, rumble;
  rumble.Set(150, sr);
  return OneShot(sr, 1.5, 0.0005, 0.1, 0.85f, [&](double t) {
    double env = std::min(1.0, t / 0.05) * (t < 0.9 ? 1.0 : std::exp(-(t - 0.9) / 0.2));
    // Bright at ignition, darker as the rocket flies off.
    double cutoff = 500.0 + 3500.0 * std::exp(-t / 0.5);
    lp1.Set(cutoff, sr);
    lp2.Set(cutoff, sr);
    float w = rng.Next();
    float hiss = lp2.Process(lp1.Process(w)) * 3.0f;
    float flutter = 1.0f + 0.25f * Osc(t * 23.0 + 0.3 * Osc(t * 7.0));
    float rum = rumble.Process(w) * 5.0f;
    float pop = w * static_cast<float>(std::exp(-t / 0.015));
    return static_cast<float>(env) * (0.8f * hiss * flutter + 0.6f * rum) + 0.7f * pop;
  });
}

std::vector<float> Explosion() {
  const int sr = kFxRate;
  Noise rng(0xBADC0DEu), sparks(0x5EED5u);
  LowPass a, b;
  BandPass debris;
  debris.Set(3000, 1.5, sr);
  double phase = 0;
  return OneShot(sr, 2.2, 0.0003, 0.15, 0.95f, [&](double t) {
    float w = rng.Next();
    double cutoff = 150.0 + 2800.0 * std::exp(-t / 0.12);
    a.Set(cutoff, sr);
    b.Set(cutoff, sr);
    double rumbleEnv = std::min(1.0, t / 0.004) * std::exp(-t / 0.55);
    float rumble = b.Process(a.Process(w)) * static_cast<float>(3.0 * rumbleEnv);
    float crack = w * static_cast<float>(std::exp(-t / 0.02));
    phase += (28.0 + 60.0 * std::exp(-t / 0.15)) / sr;
    float boom = Osc(phase) * static_cast<float>(std::min(1.0, t / 0.003) * std::exp(-t / 0.35));
    // Sparse falling debris, thinning out over time.
    double density = 0.004 * std::exp(-t / 0.5);
    float s = sparks.Next();
    float impulse = (0.5f + 0.5f * s) < density ? (s < 0 ? -1.0f : 1.0f) : 0.0f;
    float crackle = debris.Process(impulse * 6.0f);
    return 0.5f * crack + 1.0f * rumble + 0.8f * boom + 0.3f * crackle;
  });
}

// A heel thud and a toe scuff; left and right differ a little so alternate
// steps do not sound like one sample repeated.
std::vector<float> Footstep(std::uint32_t seed, double thudHz, double scuffHz) {
  const int sr = kFxRate;
  Noise rng(seed);
  BandPass scuff;
  scuff.Set(scuffHz, 0.8, sr);
  double phase = 0;
  return OneShot(sr, 0.18, 0.001, 0.03, 0.6f, [&](double t) {
    phase += thudHz * (0.65 + 0.35 * std::exp(-t / 0.02)) / sr;
    float thud = Osc(phase) * static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / 0.03));
    double env = std::exp(-t / 0.02) + (t > 0.05 ? 0.5 * std::exp(-(t - 0.05) / 0.025) : 0.0);
    float s = scuff.Process(rng.Next()) * static_cast<float>(env);
    return 0.7f * thud + 1.5f * s;
  });
}

std::vector<float> Click() {
  const int sr = kMusicRate;
  Noise rng(0xC11Cu);
  return OneShot(sr, 0.05, 0.0002, 0.01, 0.5f, [&](double t) {
    return 0.8f * Osc(1800.0 * t) * static_cast<float>(std::exp(-t / 0.006)) +
           0.3f * Osc(3700.0 * t) * static_cast<float>(std::exp(-t / 0.003)) +
           0.3f * rng.Next() * static_cast<float>(std::exp(-t / 0.001));
  });
}

// ---- loops ------------------------------------------------------------------

std::vector<float> LowNoiseLoop(std::size_t n, std::uint32_t seed, double hz, int rate) {
  LowPass lp;
  lp.Set(hz, rate);
  return FilterCircular(WhiteNoise(n, seed), lp);
}

// An engine loop at the effects rate: a harmonic series for the mechanism and
// low-passed noise for the air, combined per sample by `mix(tone, noise, n)`
// (n is the sample index, for the whole-hertz pulses each engine adds).
template <class Mix>
std::vector<float> EngineLoop(double seconds, const Harmonics& h, std::uint32_t noiseSeed, double noiseHz, Mix mix) {
  const int sr = kFxRate;
  auto x = Buffer(sr, seconds);
  auto noise = LowNoiseLoop(x.size(), noiseSeed, noiseHz, sr);
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto n = static_cast<std::int64_t>(i);
    x[i] = mix(h.At(n, sr), noise[i], n);
  }
  return x;
}

// Petrol four-cylinder at idle: crank at 20 Hz, firing at 40 Hz.
std::vector<float> CarEngine() {
  auto x = EngineLoop(1.0, EngineHarmonics(20, 24, 2, 1.0f, 0.25f, 0.8f, 0xCA5u), 0xCA51u, 900,
                      [](float tone, float noise, std::int64_t n) {
                        float fire = Pulse(40, n, kFxRate, 3);
                        float wobble = 1.0f + 0.08f * Osc(WholeHzCycles(2, n, kFxRate));
                        return wobble * (0.8f * tone + 3.0f * noise * (0.3f + fire));
                      });
  Normalise(x, 0.8f);
  return x;
}

// A diesel rumble under the clank of tracks: crank at 12 Hz, firing at 36 Hz,
// ten track-link clanks over the two-second loop.
std::vector<float> TankEngine() {
  const int sr = kFxRate;
  auto x = EngineLoop(2.0, EngineHarmonics(12, 40, 3, 1.0f, 0.3f, 0.9f, 0x7A4Bu), 0x7A4B1u, 500,
                      [](float tone, float noise, std::int64_t n) {
                        float fire = Pulse(36, n, kFxRate, 2);
                        return 0.9f * tone + 4.0f * noise * (0.4f + fire);
                      });
  Noise rng(0xC1A2Cu);
  const int clanks = 10;
  for (int c = 0; c < clanks; ++c) {
    std::vector<float> ev(static_cast<std::size_t>(0.06 * sr));
    BandPass metal;
    metal.Set(3000, 4.0, sr);
    for (std::size_t i = 0; i < ev.size(); ++i) {
      double t = Seconds(i, sr);
      float ring = 0.6f * Osc(1900.0 * t) + 0.4f * Osc(2750.0 * t) + 0.25f * Osc(4100.0 * t);
      ev[i] = (ring + 2.0f * metal.Process(rng.Next())) * static_cast<float>(std::exp(-t / 0.012));
    }
    auto jitter = static_cast<std::int64_t>(300.0f * rng.Next());
    auto start = static_cast<std::int64_t>(x.size()) * c / clanks + jitter + static_cast<std::int64_t>(x.size());
    AddWrapped(x, static_cast<std::size_t>(start), ev, 0.8f + 0.2f * rng.Next());
  }
  Normalise(x, 0.85f);
  return x;
}

// Main rotor blade slaps at 11 Hz (alternately stronger, as two blades are
// never quite equal), wind, turbine whine and the tail rotor buzz.
std::vector<float> HeliRotor() {
  const int sr = kFxRate;
  auto x = Buffer(sr, 1.0);
  auto wind = LowNoiseLoop(x.size(), 0x4E11u, 350, sr);
  Harmonics tail = EngineHarmonics(55, 6, 1, 1.0f, 1.0f, 1.0f, 0x7A11u);
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto n = static_cast<std::int64_t>(i);
    float whine = 0.03f * Osc(WholeHzCycles(1150, n, sr)) + 0.015f * Osc(WholeHzCycles(2300, n, sr));
    x[i] = 1.2f * wind[i] + whine + 0.05f * tail.At(n, sr);
  }
  Noise rng(0xB1ADEu);
  const int slaps = 11;
  for (int s = 0; s < slaps; ++s) {
    std::vector<float> ev(static_cast<std::size_t>(0.09 * sr));
    LowPass lp;
    lp.Set(1200, sr);
    for (std::size_t i = 0; i < ev.size(); ++i) {
      double t = Seconds(i, sr);
      double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.03);
      ev[i] = static_cast<float>(env) * (2.5f * lp.Process(rng.Next()) + 0.5f * Osc(70.0 * t));
    }
    auto start = static_cast<std::size_t>(std::lround(static_cast<double>(x.size()) * s / slaps));
    AddWrapped(x, start, ev, s % 2 == 0 ? 1.0f : 0.85f);
  }
  Normalise(x, 0.85f);
  return x;
}

// Twin propeller drone: crank at 30 Hz, blade pass at 90 Hz, with the slow
// beat two engines make when they are not quite in step.
std::vector<float> PlaneEngine() {
  auto x = EngineLoop(1.0, EngineHarmonics(30, 40, 3, 1.0f, 0.35f, 0.7f, 0x91A4Eu), 0x91A4E1u, 2500,
                      [](float tone, float noise, std::int64_t n) {
                        float beat = 1.0f + 0.12f * Osc(WholeHzCycles(1, n, kFxRate)) +
                                     0.05f * Osc(WholeHzCycles(3, n, kFxRate));
                        float buzz = 0.5f + 0.5f * Pulse(90, n, kFxRate, 4);
                        return beat * (tone + 1.2f * noise * buzz);
                      });
  Normalise(x, 0.8f);
  return x;
}

// ---- jingles ----------------------------------------------------------------

struct Note {
  double start, hz, duration, amp;
};

// Plucked, bell-like notes: harmonic partials whose upper ones fade first.
std::vector<float> Pluck(const std::vector<Note>& notes, double seconds) {
  const int sr = kMusicRate;
  auto x = Buffer(sr, seconds);
  const float partials[] = {1.0f, 0.4f, 0.15f, 0.06f};
  for (const Note& note : notes) {
    auto first = static_cast<std::size_t>(note.start * sr);
    auto count = static_cast<std::size_t>(note.duration * sr);
    double tau = note.duration * 0.35;
    for (std::size_t j = 0; j < count && first + j < x.size(); ++j) {
      double t = Seconds(j, sr);
      // A faint vibrato only on long notes, where a still tone sounds dead.
      double vib = note.duration > 0.6 ? 0.003 * Osc(5.0 * t) * std::min(1.0, t / 0.3) : 0.0;
      double cycles = note.hz * t * (1.0 + vib);
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) {
        v += partials[k] * Osc(cycles * (k + 1)) * static_cast<float>(std::exp(-t * (1.0 + 0.6 * k) / tau));
      }
      double release = std::min(1.0, (note.duration - t) / 0.02);
      x[first + j] += static_cast<float>(note.amp * std::min(1.0, t / 0.005) * release) * v;
    }
  }
  return x;
}

std::vector<float> Win() {
  const double C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50;
  auto x = Pluck({{0.00, C5, 0.35, 1.0},
                  {0.10, E5, 0.35, 1.0},
                  {0.20, G5, 0.35, 1.0},
                  {0.30, C6, 1.15, 1.0},
                  {0.30, C5, 1.15, 0.45},
                  {0.30, E5, 1.15, 0.4},
                  {0.30, G5, 1.15, 0.4}},
                 1.5);
  FadeEdges(x, kMusicRate, 0.0005, 0.05);
  Normalise(x, 0.8f);
  return x;
}

// The falling "wah-wah-wah-waaah": a brassy tone whose brightness swells in
// each note, the last one long, wavering and sagging in pitch.
std::vector<float> Lose() {
  const int sr = kMusicRate;
  auto x = Buffer(sr, 1.9);
  const Note notes[] = {{0.0, 392.00, 0.3, 1}, {0.3, 369.99, 0.3, 1}, {0.6, 349.23, 0.3, 1}, {0.9, 329.63, 0.95, 1}};
  for (const Note& note : notes) {
    auto first = static_cast<std::size_t>(note.start * sr);
    auto count = static_cast<std::size_t>(note.duration * sr);
    bool last = note.duration > 0.5;
    double phase = 0;
    for (std::size_t j = 0; j < count && first + j < x.size(); ++j) {
      double t = Seconds(j, sr);
      double u = t / note.duration;
      double hz = note.hz;
      if (last) hz *= 1.0 + 0.012 * Osc(5.5 * t) * std::min(1.0, t / 0.2) - 0.03 * u * u;
      phase += hz / sr;
      float bright = static_cast<float>(0.2 + 0.5 * std::sin(3.14159265 * u));
      float v = 0.0f, weight = 1.0f;
      for (int k = 1; k <= 8; ++k) {
        v += weight / static_cast<float>(k) * Osc(phase * k);
        weight *= bright;
      }
      double env = std::min(1.0, t / 0.02) * std::min(1.0, (note.duration - t) / 0.04);
      x[first + j] += static_cast<float>(env) * v;
    }
  }
  FadeEdges(x, sr, 0.0005, 0.05);
  Normalise(x, 0.75f);
  return x;
}

// ---- the table ----------------------------------------------------------------

struct Recipe {
  const char* name;
  int rate;
  std::function<std::vector<float>()> build;
};

const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {"gunshot", kFxRate, Gunshot},
      {"rocket", kFxRate, Rocket},
      {"explosion", kFxRate, Explosion},
      {"footstep_left", kFxRate, [] { return Footstep(0xF00Du, 95, 1400); }},
      {"footstep_right", kFxRate, [] { return Footstep(0xFEE7u, 85, 1200); }},
      {"click", kMusicRate, Click},
      {"car_engine", kFxRate, CarEngine},
      {"tank_engine", kFxRate, TankEngine},
      {"heli_rotor", kFxRate, HeliRotor},
      {"plane_engine", kFxRate, PlaneEngine},
      {"win", kMusicRate, Win},
      {"lose", kMusicRate, Lose},
  };
  return recipes;
}

struct SharedSet {
  std::vector<std::string> names;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
};

const SharedSet& Shared() {
  static const SharedSet set = [] {
    SharedSet s;
    for (const Recipe& r : Recipes()) {
      s.names.emplace_back(r.name);
      s.clips[r.name] = std::make_shared<AudioClip>(r.name, r.rate, r.build());
    }
    return s;
  }();
  return set;
}

}  // namespace

std::shared_ptr<AudioClip> ClipLibrary::Get(const std::string& name) {
  const SharedSet& s = Shared();
  auto it = s.clips.find(name);
  if (it == s.clips.end()) {
    Log::Error("audio: unknown clip \"" + name + "\"");
    return nullptr;
  }
  return it->second;
}

const std::vector<std::string>& ClipLibrary::Names() { return Shared().names; }

void ClipLibrary::Preload() { Shared(); }

std::shared_ptr<AudioClip> ClipLibrary::Synthesise(const std::string& name) {
  for (const Recipe& r : Recipes()) {
    if (name == r.name) return std::make_shared<AudioClip>(r.name, r.rate, r.build());
  }
  return nullptr;
}

}  // namespace eng
