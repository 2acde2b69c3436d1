// Synthesis of the game's clips from noise, filters and harmonic sums, with
// fixed seeds so every run (and every test) hears the same samples. Loops are
// made seamless by construction: every partial and modulation completes a
// whole number of periods in the loop, filtered noise is run round the loop
// twice so the filter state at the seam matches, and timed events (blade
// slaps, track clanks, notes) wrap around the end. Nothing is built until a
// clip is first heard (see AudioClip's deferred form).
#include "platform/audio/ClipLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/audio/Soundtrack.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

using namespace synth;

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

// Each recipe states its length, so a clip's length (and every source's
// playing/stopped state) is known without building it.
struct Recipe {
  const char* name;
  int rate;
  double seconds;
  std::function<std::vector<float>()> build;
};

const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {"gunshot", kFxRate, 0.5, Gunshot},
      {"rocket", kFxRate, 1.5, Rocket},
      {"explosion", kFxRate, 2.2, Explosion},
      {"footstep_left", kFxRate, 0.18, [] { return Footstep(0xF00Du, 95, 1400); }},
      {"footstep_right", kFxRate, 0.18, [] { return Footstep(0xFEE7u, 85, 1200); }},
      {"click", kMusicRate, 0.05, Click},
      {"car_engine", kFxRate, 1.0, CarEngine},
      {"tank_engine", kFxRate, 2.0, TankEngine},
      {"heli_rotor", kFxRate, 1.0, HeliRotor},
      {"plane_engine", kFxRate, 1.0, PlaneEngine},
      {"win", kMusicRate, 1.5, Win},
      {"lose", kMusicRate, 1.9, Lose},
      {"music_menu", soundtrack::kRate, soundtrack::kMenuMusicSeconds, soundtrack::MenuMusic},
      {"music_mission", soundtrack::kRate, soundtrack::kMissionMusicSeconds, soundtrack::MissionMusic},
      {"amb_wind", soundtrack::kRate, soundtrack::kWindSeconds, soundtrack::Wind},
      {"amb_sea", soundtrack::kRate, soundtrack::kSeaSeconds, soundtrack::Sea},
      {"amb_birds", soundtrack::kRate, soundtrack::kBirdsSeconds, soundtrack::Birds},
      {"amb_engines", soundtrack::kRate, soundtrack::kEnginesSeconds, soundtrack::Engines},
  };
  return recipes;
}

std::size_t SampleCount(const Recipe& r) { return static_cast<std::size_t>(std::lround(r.rate * r.seconds)); }

// The process-wide set: every clip exists (deferred) from the first look-up,
// and each is synthesised once, when first heard; scene loads come and go
// without touching it.
struct SharedSet {
  std::vector<std::string> names;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
};

const SharedSet& Shared() {
  static const SharedSet set = [] {
    SharedSet s;
    for (const Recipe& r : Recipes()) {
      s.names.emplace_back(r.name);
      s.clips[r.name] = std::make_shared<AudioClip>(r.name, r.rate, SampleCount(r), r.build);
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

int ClipLibrary::SynthesisedCount() {
  int n = 0;
  for (const auto& [name, clip] : Shared().clips) n += clip->ready() ? 1 : 0;
  return n;
}

std::shared_ptr<AudioClip> ClipLibrary::Synthesise(const std::string& name) {
  for (const Recipe& r : Recipes()) {
    if (name == r.name) {
      auto clip = std::make_shared<AudioClip>(r.name, r.rate, SampleCount(r), r.build);
      clip->Prepare();
      return clip;
    }
  }
  return nullptr;
}

}  // namespace eng
