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
  double ratio() const { return baseline > 0 ? ours / baseline : 0; }
};

// `rounds` rounds, each one call of `ours` and one of `baseline`, the order
// alternating so neither always runs on a warmer cache.
template <class A, class B>
Pair Interleave(int rounds, A&& ours, B&& baseline) {
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      a.push_back(TimeOnce(ours));
      b.push_back(TimeOnce(baseline));
    } else {
      b.push_back(TimeOnce(baseline));
      a.push_back(TimeOnce(ours));
    }
  }
  return {Median(a), Median(b)};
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
