// Side-by-side timing for the benchmarks that price the engine against a
// baseline: rounds of the two workloads interleaved, so load on a shared
// machine hits both alike, and the medians compared. Results go out as
// Google Benchmark counters; "ratio" and "goal" are what scripts/bench.sh prints.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Seconds that one call of `fn` takes.
template <class F>
double TimeOnce(F&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pair {
  double ours = 0;      // median seconds per round, engine side
  double baseline = 0;  // median seconds per round, baseline
  // Median of the rounds' own ratios (each round's two runs sit next to
  // each other in time), or 0 where the pair was not measured in rounds.
  double roundRatio = 0;
  double ratio() const { return roundRatio > 0 ? roundRatio : baseline > 0 ? ours / baseline : 0; }
};

// `rounds` rounds, each one call of `ours` and one of `baseline`, the order
// alternating so neither always runs on a warmer cache, after `warmup`
// untimed calls of each. The ratio is taken round by round: a slow drift
// of the machine (clock, other processes' load on the shared cache) moves
// the two runs of a round alike, where it would move the two medians apart.
template <class A, class B>
Pair Interleave(int rounds, A&& ours, B&& baseline, int warmup = 0) {
  for (int w = 0; w < warmup; ++w) {
    ours();
    baseline();
  }
  std::vector<double> a, b, r;
  for (int i = 0; i < rounds; ++i) {
    double ta, tb;
    if (i % 2 == 0) {
      ta = TimeOnce(ours);
      tb = TimeOnce(baseline);
    } else {
      tb = TimeOnce(baseline);
      ta = TimeOnce(ours);
    }
    a.push_back(ta);
    b.push_back(tb);
    if (tb > 0) r.push_back(ta / tb);
  }
  return {Median(a), Median(b), Median(r)};
}

// Reports a pair as counters: both medians in `unit` (scaled by `perRound`,
// e.g. steps per round, to give a per-step figure), the ratio and its goal.
inline void Report(benchmark::State& state, const Pair& p, double goal, double perRound = 1.0,
                   const char* unit = "us") {
  const double scale = (std::string(unit) == "ms" ? 1e3 : 1e6) / perRound;
  state.counters[std::string("ours_") + unit] = p.ours * scale;
  state.counters[std::string("base_") + unit] = p.baseline * scale;
  state.counters["ratio"] = p.ratio();
  state.counters["goal"] = goal;
}

}  // namespace bench
