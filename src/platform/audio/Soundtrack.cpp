// Music and ambience. A piece is a score on a beat grid: drum hits and notes
// are rendered one by one as short events and added into the loop, wrapping
// past its end, and the echo on the lead runs twice round the loop, so the
// last bar flows into the first without a seam. Sections change the
// arrangement (instruments in and out, fills, a breakdown) so a player hears
// a piece develop rather than a bar repeat. Ambience beds are noise whose
// filters and gusts move with whole periods of the loop.
#include "platform/audio/Soundtrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/audio/Synth.h"

namespace eng::soundtrack {
namespace {

using namespace synth;

constexpr int sr = kRate;

// ---- instruments -------------------------------------------------------------

constexpr int kTableSize = 2048;
using Table = std::array<float, kTableSize + 1>;

// One band-limited cycle: harmonics 1..count (odd ones only for a square),
// each at 1/k, so nothing folds back under 11 kHz for the notes we play.
Table MakeTable(int count, bool oddOnly) {
  Table t{};
  for (int i = 0; i <= kTableSize; ++i) {
    double sum = 0;
    for (int k = 1; k <= count; ++k) {
      if (oddOnly && k % 2 == 0) continue;
      sum += std::sin(kTau * k * i / kTableSize) / k;
    }
    t[static_cast<std::size_t>(i)] = static_cast<float>(sum);
  }
  float peak = 0;
  for (float v : t) peak = std::max(peak, std::fabs(v));
  for (float& v : t) v /= peak;
  return t;
}

const Table& Saw() {
  static const Table t = MakeTable(16, false);
  return t;
}
const Table& Square() {
  static const Table t = MakeTable(15, true);
  return t;
}

float Wave(const Table& t, double cycles) {
  double pos = (cycles - std::floor(cycles)) * kTableSize;
  auto i = static_cast<std::size_t>(pos);
  if (i >= kTableSize) i = kTableSize - 1;
  float f = static_cast<float>(pos - static_cast<double>(i));
  return t[i] + (t[i + 1] - t[i]) * f;
}

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Gate of a held note: linear attack, full while held, linear release.
float Gate(double t, double held, double attack, double release) {
  double a = std::min(1.0, t / attack);
  double r = t < held ? 1.0 : std::max(0.0, 1.0 - (t - held) / release);
  return static_cast<float>(a * r);
}

template <class Sample>
std::vector<float> Event(double seconds, Sample sample) {
  auto x = Buffer(sr, seconds);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = sample(Seconds(i, sr));
  return x;
}

std::vector<float> Kick(float vel) {
  double phase = 0;
  Noise rng(0xB00Du);
  return Event(0.45, [&](double t) {
    phase += (45.0 + 120.0 * std::exp(-t / 0.035)) / sr;
    float body = Osc(phase) * static_cast<float>(std::exp(-t / 0.16));
    float beater = 0.3f * rng.Next() * static_cast<float>(std::exp(-t / 0.003));
    return vel * (body + beater) * Gate(t, 0.4, 0.0005, 0.05);
  });
}

std::vector<float> Snare(float vel, std::uint32_t seed) {
  Noise rng(seed);
  BandPass wires;
  wires.Set(1900, 0.8, sr);
  return Event(0.28, [&](double t) {
    float tone = 0.6f * Osc(190.0 * t) * static_cast<float>(std::exp(-t / 0.05));
    float rattle = 2.2f * wires.Process(rng.Next()) * static_cast<float>(std::exp(-t / 0.08));
    return vel * (tone + rattle) * Gate(t, 0.23, 0.0005, 0.05);
  });
}

std::vector<float> Hat(float vel, bool open, std::uint32_t seed) {
  Noise rng(seed);
  LowPass body;
  body.Set(4500, sr);
  double decay = open ? 0.11 : 0.022;
  return Event(open ? 0.3 : 0.07, [&](double t) {
    float w = rng.Next();
    float hiss = w - body.Process(w);
    return 0.6f * vel * hiss * static_cast<float>(std::exp(-t / decay)) * Gate(t, open ? 0.25 : 0.05, 0.0005, 0.02);
  });
}

std::vector<float> Shaker(float vel, std::uint32_t seed) {
  Noise rng(seed);
  BandPass grain;
  grain.Set(6000, 1.2, sr);
  return Event(0.12, [&](double t) {
    double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.05);
    return 1.5f * vel * grain.Process(rng.Next()) * static_cast<float>(env) * Gate(t, 0.1, 0.0005, 0.02);
  });
}

std::vector<float> Tom(double hz, float vel) {
  double phase = 0;
  return Event(0.4, [&](double t) {
    phase += hz * (1.0 + 0.5 * std::exp(-t / 0.05)) / sr;
    return vel * Osc(phase) * static_cast<float>(std::exp(-t / 0.16)) * Gate(t, 0.35, 0.0005, 0.05);
  });
}

// A plucked bass: a saw whose filter closes after the attack, over a sine sub.
std::vector<float> Bass(int midi, double held, float vel) {
  double f = Hz(midi);
  LowPass lp;
  int n = 0;
  return Event(held + 0.08, [&](double t) {
    if (n++ % 16 == 0) lp.Set(180.0 + 1400.0 * std::exp(-t / 0.09), sr);  // a sweep needs no finer steps
    float v = 0.8f * lp.Process(Wave(Saw(), f * t)) + 0.55f * Osc(f * t);
    return vel * v * Gate(t, held, 0.004, 0.08);
  });
}

// A soft string pad: two slightly detuned saws per note, darkened.
std::vector<float> Pad(const std::vector<int>& notes, double held, float vel, double cutoff) {
  const double release = 0.9;
  auto x = Buffer(sr, held + release);
  const Table& saw = Saw();
  for (std::size_t n = 0; n < notes.size(); ++n) {
    double f = Hz(notes[n]);
    for (double detune : {-0.0035, 0.0035}) {
      double offset = 0.13 * static_cast<double>(n) + (detune > 0 ? 0.5 : 0.0);
      double step = f * (1.0 + detune) / sr;
      for (std::size_t i = 0; i < x.size(); ++i) x[i] += Wave(saw, step * static_cast<double>(i) + offset);
    }
  }
  LowPass a, b;
  a.Set(cutoff, sr);
  b.Set(cutoff, sr);
  float scale = vel / static_cast<float>(2 * notes.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = b.Process(a.Process(x[i])) * scale * Gate(Seconds(i, sr), held, 0.35, release);
  return x;
}

// Bell-like pluck: harmonic partials, the upper ones fading first (the
// decays are kept as running products; an arpeggio is thousands of notes).
std::vector<float> Pluck(int midi, double held, float vel) {
  double f = Hz(midi);
  const float partials[] = {1.0f, 0.4f, 0.15f, 0.06f};
  double tau = 0.12 + 0.35 * held;
  float env[4], decay[4];
  for (int k = 0; k < 4; ++k) {
    env[k] = partials[k];
    decay[k] = static_cast<float>(std::exp(-(1.0 + 0.6 * k) / (tau * sr)));
  }
  return Event(held + 0.35, [&](double t) {
    float v = 0.0f;
    for (int k = 0; k < 4; ++k) {
      v += env[k] * Osc(f * t * (k + 1));
      env[k] *= decay[k];
    }
    return vel * v * Gate(t, held + 0.3, 0.003, 0.05);
  });
}

// The melody voice: a brassy saw-and-square (missions) or a breathy flute
// (menus), both with a vibrato that comes in once the note has settled.
std::vector<float> Lead(int midi, double held, float vel, bool flute, std::uint32_t seed) {
  double f = Hz(midi);
  double phase = 0;
  LowPass lp;
  BandPass breath;
  breath.Set(1500, 1.0, sr);
  Noise rng(seed);
  int n = 0;
  return Event(held + 0.12, [&](double t) {
    double vib = 0.006 * Osc(5.5 * t) * std::clamp((t - 0.15) / 0.25, 0.0, 1.0);
    phase += f * (1.0 + vib) / sr;
    float v;
    if (flute) {
      v = Osc(phase) + 0.25f * Osc(2 * phase) + 0.08f * Osc(3 * phase) + 0.06f * breath.Process(rng.Next());
    } else {
      if (n++ % 16 == 0) lp.Set(900.0 + 2200.0 * std::min(1.0, t / 0.08) * (0.7 + 0.3 * std::exp(-t / 0.3)), sr);
      v = lp.Process(0.6f * Wave(Saw(), phase) + 0.4f * Wave(Square(), phase));
    }
    return vel * v * Gate(t, held, flute ? 0.04 : 0.02, 0.1);
  });
}

// ---- scores ------------------------------------------------------------------

struct Note {
  double beat;  // within the bar
  int midi;
  double beats;
};

struct Chord {
  int bass;                // midi of the root in the bass
  std::vector<int> notes;  // the pad's voicing
};

// The loop under construction: a dry bus and a bus that goes through the echo.
struct Score {
  double beat;  // samples per beat
  std::vector<float> dry, wet;
  Noise humanise{0x5C0Eu};
  // Arpeggios repeat the same few notes hundreds of times: each pitch and
  // length is rendered once at full velocity and added scaled.
  std::map<std::pair<int, long>, std::vector<float>> plucks;
  std::map<std::pair<std::vector<int>, long>, std::vector<float>> pads;

  Score(int bpm, int bars) : beat(sr * 60.0 / bpm) {
    dry.assign(static_cast<std::size_t>(std::lround(beat * 4 * bars)), 0.0f);
    wet = dry;
  }
  double Seconds(double beats) const { return beats * beat / sr; }
  void Add(int bar, double beatInBar, const std::vector<float>& event, float gain, bool echo = false) {
    auto at = static_cast<std::size_t>(std::lround((bar * 4 + beatInBar) * beat));
    AddWrapped(echo ? wet : dry, at, event, gain);
  }
  // A little give in the velocity, the same every build.
  float Vel(float v) { return v * (0.9f + 0.1f * humanise.Next()); }
  // A bar-long chord (the progressions repeat, so each voicing is made once).
  void Strings(int bar, const std::vector<int>& notes, float vel, double cutoff) {
    auto& pad = pads[{notes, std::lround(cutoff)}];
    if (pad.empty()) pad = Pad(notes, Seconds(4), 1.0f, cutoff);
    Add(bar, 0, pad, vel);
  }
  void Melody(int bar, const std::vector<Note>& notes, float vel, bool flute) {
    for (const Note& n : notes)
      Add(bar, n.beat, Lead(n.midi, Seconds(n.beats) * 0.95, Vel(vel), flute, 0xF1u + static_cast<unsigned>(n.midi)), 1.0f, true);
  }
  // Rising chord tones, one per `step` beats, through the echo.
  void Arpeggio(int bar, const Chord& c, double step, float vel) {
    std::vector<int> tones = c.notes;
    tones.push_back(c.notes.front() + 12);
    int k = 0;
    for (double b = 0; b < 4 - 1e-9; b += step, ++k) {
      int midi = tones[static_cast<std::size_t>(k) % tones.size()] + 12;
      auto& note = plucks[{midi, std::lround(step * 1000)}];
      if (note.empty()) note = Pluck(midi, Seconds(step), 1.0f);
      Add(bar, b, note, Vel(vel), true);
    }
  }

  // Echo of the wet bus (3/4 of a beat, feeding back), run twice round the
  // loop so its tail at the end is what sounds at the start; then the mix is
  // warmed by a soft clip and brought to `peak`.
  std::vector<float> Mixdown(float peak) {
    const std::size_t n = dry.size();
    const auto d = static_cast<std::size_t>(std::lround(beat * 0.75));
    std::vector<float> y(2 * n);
    for (std::size_t i = 0; i < 2 * n; ++i) y[i] = wet[i % n] + (i >= d ? 0.3f * y[i - d] : 0.0f);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = dry[i] + wet[i] + 0.6f * (y[n + i] - wet[i]);
    Normalise(out, 1.0f);
    for (float& v : out) v = std::tanh(1.5f * v) / std::tanh(1.5f);
    Normalise(out, peak);
    return out;
  }
};

}  // namespace

// Heroic but calm, in C: pad and bells, then a flute melody, then the melody
// again higher with a light beat; the last G leads back to the first C.
std::vector<float> MenuMusic() {
  Score s(84, 12);
  const Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}};
  const std::vector<Chord> chords = {C, G, Am, F, C, G, F, G, Am, F, C, G};
  for (int bar = 0; bar < 12; ++bar) {
    const Chord& c = chords[static_cast<std::size_t>(bar)];
    s.Strings(bar, c.notes, 0.9f, bar >= 8 ? 1500 : 1100);
    s.Arpeggio(bar, c, bar < 8 ? 0.5 : 0.25, bar < 4 ? 0.32f : 0.22f);
    if (bar < 4) {
      s.Add(bar, 0, Bass(c.bass, s.Seconds(3.8), s.Vel(0.5f)), 1.0f);
    } else {
      s.Add(bar, 0, Bass(c.bass, s.Seconds(1.8), s.Vel(0.55f)), 1.0f);
      s.Add(bar, 2, Bass(bar % 2 ? c.bass + 7 : c.bass, s.Seconds(1.8), s.Vel(0.5f)), 1.0f);
      s.Add(bar, 0, Kick(s.Vel(0.45f)), 1.0f);
      s.Add(bar, 2, Kick(s.Vel(0.35f)), 1.0f);
    }
    for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Shaker(s.Vel(e % 2 ? 0.22f : 0.12f), 0x5A0u + static_cast<unsigned>(e)), 1.0f);
    if (bar >= 8) {
      s.Add(bar, 1, Snare(s.Vel(0.18f), 0x5E1u), 1.0f);
      s.Add(bar, 3, Snare(s.Vel(0.2f), 0x5E2u), 1.0f);
      s.Add(bar, 2.5, Kick(s.Vel(0.3f)), 1.0f);
    }
  }
  s.Melody(4, {{0, 76, 1}, {1, 79, 1}, {2, 76, 1.5}, {3.5, 74, 0.5}}, 0.5f, true);
  s.Melody(5, {{0, 74, 2}, {2, 71, 1}, {3, 74, 1}}, 0.5f, true);
  s.Melody(6, {{0, 72, 1}, {1, 77, 1}, {2, 76, 1}, {3, 74, 1}}, 0.5f, true);
  s.Melody(7, {{0, 74, 3}, {3, 67, 1}}, 0.45f, true);
  s.Melody(8, {{0, 81, 1.5}, {1.5, 79, 0.5}, {2, 76, 2}}, 0.5f, true);
  s.Melody(9, {{0, 77, 1}, {1, 76, 1}, {2, 72, 2}}, 0.5f, true);
  s.Melody(10, {{0, 79, 1.5}, {1.5, 76, 0.5}, {2, 72, 1}, {3, 76, 1}}, 0.5f, true);
  s.Melody(11, {{0, 74, 2.5}, {2.5, 71, 0.5}, {3, 74, 1}}, 0.45f, true);
  return s.Mixdown(0.8f);
}

// Driving, in A minor: an intro of pad, arpeggio and bass; the theme over a
// full beat; a higher second theme with tom fills; a breakdown that builds
// back up with a snare roll into the top of the loop.
std::vector<float> MissionMusic() {
  Score s(105, 16);
  const Chord Am{45, {57, 60, 64}}, F{41, {53, 57, 60}}, C{48, {55, 60, 64}}, G{43, {55, 59, 62}},
      Dm{38, {50, 53, 57}}, E{40, {52, 56, 59}};
  const std::vector<Chord> chords = {Am, F, C, G, Am, F, C, G, Dm, Am, F, E, F, G, Am, E};
  for (int bar = 0; bar < 16; ++bar) {
    const Chord& c = chords[static_cast<std::size_t>(bar)];
    const int section = bar / 4;
    s.Strings(bar, c.notes, section == 3 ? 1.0f : 0.75f, section == 2 ? 1600 : 1200);
    unsigned seed = 0x400u + static_cast<unsigned>(bar) * 16;
    switch (section) {
      case 0:  // intro
        for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Bass(e == 7 ? c.bass + 12 : c.bass, s.Seconds(0.45), s.Vel(0.5f)), 1.0f);
        s.Arpeggio(bar, c, 0.25, 0.3f);
        s.Add(bar, 0, Kick(s.Vel(0.8f)), 1.0f);
        s.Add(bar, 2, Kick(s.Vel(0.7f)), 1.0f);
        for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Hat(s.Vel(0.25f), false, seed + static_cast<unsigned>(e)), 1.0f);
        if (bar == 3) {
          s.Add(bar, 3.5, Snare(s.Vel(0.45f), seed), 1.0f);
          s.Add(bar, 3.75, Snare(s.Vel(0.6f), seed + 1), 1.0f);
        }
        break;
      case 1:  // theme
        for (const Note& n : std::vector<Note>{{0, 0, 0.4}, {1.5, 0, 0.4}, {2.5, 7, 0.4}, {3, 12, 0.4}, {3.5, 0, 0.4}})
          s.Add(bar, n.beat, Bass(c.bass + n.midi, s.Seconds(n.beats), s.Vel(0.6f)), 1.0f);
        s.Arpeggio(bar, c, 0.25, 0.2f);
        s.Add(bar, 0, Kick(s.Vel(0.9f)), 1.0f);
        s.Add(bar, 2, Kick(s.Vel(0.8f)), 1.0f);
        if (bar % 2) s.Add(bar, 1.5, Kick(s.Vel(0.6f)), 1.0f);
        s.Add(bar, 1, Snare(s.Vel(0.8f), seed), 1.0f);
        s.Add(bar, 3, Snare(s.Vel(0.85f), seed + 1), 1.0f);
        for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Hat(s.Vel(e % 2 ? 0.45f : 0.25f), bar == 7 && e == 7, seed + 2 + static_cast<unsigned>(e)), 1.0f);
        break;
      case 2:  // second theme
        for (int q = 0; q < 4; ++q) s.Add(bar, q, Bass(c.bass + (q == 1 || q == 3 ? 7 : q == 2 ? 12 : 0), s.Seconds(0.9), s.Vel(0.6f)), 1.0f);
        s.Add(bar, 0, Kick(s.Vel(0.9f)), 1.0f);
        s.Add(bar, 1.5, Kick(s.Vel(0.6f)), 1.0f);
        s.Add(bar, 2, Kick(s.Vel(0.85f)), 1.0f);
        s.Add(bar, 1, Snare(s.Vel(0.8f), seed), 1.0f);
        if (bar != 11) s.Add(bar, 3, Snare(s.Vel(0.85f), seed + 1), 1.0f);
        for (int e = 0; e < 16; ++e) s.Add(bar, e * 0.25, Hat(s.Vel(e % 2 ? 0.2f : 0.35f), false, seed + 2 + static_cast<unsigned>(e)), 1.0f);
        if (bar == 11) {
          const double toms[] = {196, 196, 165, 165, 131, 131, 110, 110};
          for (int k = 0; k < 8; ++k) s.Add(bar, 2 + k * 0.25, Tom(toms[k], s.Vel(0.7f)), 1.0f);
        }
        break;
      default:  // breakdown and build
        if (bar < 14) {
          s.Add(bar, 0, Bass(45, s.Seconds(3.9), s.Vel(0.5f)), 1.0f);
          s.Arpeggio(bar, c, 0.5, 0.25f);
          for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Shaker(s.Vel(0.3f), seed + static_cast<unsigned>(e)), 1.0f);
        } else {
          for (int e = 0; e < 8; ++e) s.Add(bar, e * 0.5, Bass(c.bass, s.Seconds(0.4), s.Vel(0.55f)), 1.0f);
          s.Arpeggio(bar, c, 0.25, 0.22f);
          for (int q = 0; q < 4; ++q) s.Add(bar, q, Kick(s.Vel(0.8f)), 1.0f);
          for (int e = 0; e < 16; ++e) {
            float build = 0.15f + 0.35f * static_cast<float>((bar - 14) * 16 + e) / 32.0f;
            s.Add(bar, e * 0.25, Hat(s.Vel(build), false, seed + static_cast<unsigned>(e)), 1.0f);
            if (bar == 15) s.Add(bar, e * 0.25, Snare(s.Vel(0.2f + 0.6f * static_cast<float>(e) / 15.0f), seed + 32 + static_cast<unsigned>(e)), 1.0f);
          }
        }
        break;
    }
  }
  s.Melody(4, {{0, 76, 1.5}, {1.5, 74, 0.5}, {2, 72, 1}, {3, 71, 0.5}, {3.5, 72, 0.5}}, 0.45f, false);
  s.Melody(5, {{0, 69, 2}, {2, 72, 1}, {3, 77, 1}}, 0.45f, false);
  s.Melody(6, {{0, 76, 1.5}, {1.5, 74, 0.5}, {2, 72, 0.5}, {2.5, 74, 0.5}, {3, 76, 1}}, 0.45f, false);
  s.Melody(7, {{0, 74, 3}, {3, 71, 0.5}, {3.5, 74, 0.5}}, 0.45f, false);
  s.Melody(8, {{0, 77, 1}, {1, 76, 0.5}, {1.5, 74, 0.5}, {2, 77, 1.5}, {3.5, 81, 0.5}}, 0.45f, false);
  s.Melody(9, {{0, 81, 1.5}, {1.5, 79, 0.5}, {2, 76, 2}}, 0.45f, false);
  s.Melody(10, {{0, 77, 1}, {1, 76, 0.5}, {1.5, 74, 0.5}, {2, 72, 1}, {3, 74, 1}}, 0.45f, false);
  s.Melody(11, {{0, 71, 1.5}, {1.5, 68, 0.5}, {2, 71, 1}, {3, 76, 1}}, 0.45f, false);
  s.Melody(14, {{0, 81, 4}}, 0.25f, false);
  s.Melody(15, {{0, 80, 4}}, 0.25f, false);
  return s.Mixdown(0.8f);
}

// ---- ambience ------------------------------------------------------------------

namespace {

// Phase in cycles of something that repeats `k` times in a loop of n samples.
double LoopCycles(std::size_t i, std::size_t n, int k) {
  return static_cast<double>((i * static_cast<std::size_t>(k)) % n) / static_cast<double>(n);
}

// Runs `sample(i)` over the loop twice and keeps the second pass, so any
// filter state `sample` keeps is continuous across the seam.
template <class Sample>
std::vector<float> Circular(std::size_t n, Sample sample) {
  std::vector<float> x(n);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) x[i] = sample(i);
  return x;
}

}  // namespace

// Gusting wind: noise through a band that opens and closes with the gusts,
// and a thin whistle on the strongest of them.
std::vector<float> Wind() {
  const std::size_t n = static_cast<std::size_t>(std::lround(sr * kWindSeconds));
  auto noise = WhiteNoise(n, 0x3141u);
  LowPass a, b, floor;
  floor.Set(90, sr);
  BandPass whistle;
  auto x = Circular(n, [&](std::size_t i) {
    double gust = 0.55 + 0.25 * Osc(LoopCycles(i, n, 1)) + 0.15 * Osc(LoopCycles(i, n, 3) + 0.3) +
                  0.05 * Osc(LoopCycles(i, n, 7) + 0.6);
    a.Set(220.0 + 650.0 * gust, sr);
    b.Set(220.0 + 650.0 * gust, sr);
    whistle.Set(700.0 + 250.0 * Osc(LoopCycles(i, n, 2)), 12.0, sr);
    float w = noise[i];
    float band = b.Process(a.Process(w));
    band -= floor.Process(band);
    float g = static_cast<float>(gust);
    return 3.0f * g * band + 0.6f * g * g * g * whistle.Process(w);
  });
  Normalise(x, 0.7f);
  return x;
}

// Waves rolling in on a beach: four swells of rising, brightening wash over a
// low bed of surf and foam.
std::vector<float> Sea() {
  const std::size_t n = static_cast<std::size_t>(std::lround(sr * kSeaSeconds));
  auto bed = LowNoiseLoop(n, 0x5EA1u, 320, sr);
  auto noise = WhiteNoise(n, 0x5EA2u);
  LowPass hissFloor;
  hissFloor.Set(2500, sr);
  auto x = Circular(n, [&](std::size_t i) {
    float w = noise[i];
    float foam = w - hissFloor.Process(w);
    float swell = static_cast<float>(0.6 + 0.4 * Osc(LoopCycles(i, n, 4) - 0.25));
    return 1.6f * bed[i] + 0.08f * foam * swell * swell;
  });
  Noise rng(0x5EA3u);
  const double starts[] = {0.0, 4.1, 8.3, 11.9};
  for (double start : starts) {
    LowPass lp1, lp2;
    Noise wave(rng.s);
    rng.Next();
    auto ev = Event(6.0, [&](double t) {
      double rise = std::clamp(t / 1.6, 0.0, 1.0);
      double env = rise * rise * (3 - 2 * rise) * (t < 1.6 ? 1.0 : std::exp(-(t - 1.6) / 1.5));
      double cutoff = 300.0 + 1900.0 * env;
      lp1.Set(cutoff, sr);
      lp2.Set(cutoff, sr);
      return static_cast<float>(env) * lp2.Process(lp1.Process(wave.Next())) * Gate(t, 5.8, 0.001, 0.2);
    });
    AddWrapped(x, static_cast<std::size_t>(std::lround(start * sr)), ev, 3.5f + 0.8f * rng.Next());
  }
  Normalise(x, 0.7f);
  return x;
}

// Birdsong over a light breeze: rising tweets, a warbling trill and a falling
// two-note whistle, in phrases scattered round the loop.
std::vector<float> Birds() {
  const std::size_t n = static_cast<std::size_t>(std::lround(sr * kBirdsSeconds));
  auto x = LowNoiseLoop(n, 0xB1D0u, 500, sr);
  for (float& v : x) v *= 0.5f;
  auto tweet = [](double f0, double f1) {
    double phase = 0;
    return Event(0.07, [=](double t) mutable {
      double u = t / 0.07;
      phase += (f0 + (f1 - f0) * u) / sr;
      return static_cast<float>(std::sin(3.14159265 * u)) * Osc(phase);
    });
  };
  auto trill = [] {
    double phase = 0;
    return Event(0.5, [=](double t) mutable {
      phase += (2600.0 + 500.0 * Osc(18.0 * t)) / sr;
      double am = 0.5 + 0.5 * Osc(25.0 * t);
      return static_cast<float>(am * std::sin(3.14159265 * t / 0.5)) * Osc(phase);
    });
  };
  auto whistle = [](double f) {
    return Event(0.18, [=](double t) {
      double vib = 1.0 + 0.01 * Osc(9.0 * t);
      return static_cast<float>(std::sin(3.14159265 * t / 0.18)) * Osc(f * vib * t);
    });
  };
  Noise rng(0xB1D5u);
  double t = 0.3;
  for (int phrase = 0; t < kBirdsSeconds - 0.5; ++phrase) {
    auto at = [&](double s) { return static_cast<std::size_t>(std::lround(s * sr)); };
    float gain = 0.3f + 0.1f * rng.Next();
    switch (phrase % 3) {
      case 0: {
        int count = 3 + static_cast<int>(2.5f + 2.5f * rng.Next());
        double f0 = 3000.0 + 300.0 * rng.Next();
        for (int k = 0; k < count; ++k) AddWrapped(x, at(t + 0.11 * k), tweet(f0, f0 + 1200.0), gain);
        break;
      }
      case 1:
        AddWrapped(x, at(t), trill(), gain * 0.8f);
        break;
      default:
        AddWrapped(x, at(t), whistle(1800.0), gain);
        AddWrapped(x, at(t + 0.24), whistle(1500.0), gain);
        break;
    }
    t += 1.1 + 0.5 * (1.0 + rng.Next());
  }
  Normalise(x, 0.6f);
  return x;
}

// A working yard in the distance: a diesel hum and a generator's whine that
// beats slowly, low rumble, a truck passing by and a few far-off clanks.
std::vector<float> Engines() {
  const std::size_t n = static_cast<std::size_t>(std::lround(sr * kEnginesSeconds));
  auto rumble = LowNoiseLoop(n, 0xE461u, 120, sr);
  Harmonics hum = EngineHarmonics(25, 20, 2, 1.0f, 0.3f, 1.0f, 0xE462u);
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto k = static_cast<std::int64_t>(i);
    float beat = static_cast<float>(1.0 + 0.3 * Osc(LoopCycles(i, n, 1)));
    float whine = 0.04f * beat * (Osc(WholeHzCycles(100, k, sr)) + 0.5f * Osc(WholeHzCycles(300, k, sr)));
    x[i] = 0.25f * hum.At(k, sr) + whine + 4.0f * rumble[i];
  }
  {
    double phase = 0;
    Noise rng(0xE463u);
    LowPass road;
    road.Set(600, sr);
    auto truck = Event(6.0, [&](double t) {
      double u = t / 6.0;
      double env = std::pow(std::sin(3.14159265 * u), 2.0);
      phase += (42.0 - 10.0 * u) / sr;  // the note drops as it goes past
      return static_cast<float>(env) * (0.4f * Osc(phase) + 0.25f * Osc(2 * phase) + 2.0f * road.Process(rng.Next()));
    });
    AddWrapped(x, static_cast<std::size_t>(2 * sr), truck, 1.0f);
  }
  Noise rng(0xE464u);
  for (double at : {1.3, 5.2, 8.6}) {
    BandPass metal;
    metal.Set(2500, 5.0, sr);
    auto clank = Event(0.25, [&](double t) {
      return (0.5f * Osc(1700.0 * t) + metal.Process(rng.Next())) * static_cast<float>(std::exp(-t / 0.05));
    });
    AddWrapped(x, static_cast<std::size_t>(std::lround(at * sr)), clank, 0.15f);
  }
  Normalise(x, 0.7f);
  return x;
}

}  // namespace eng::soundtrack
