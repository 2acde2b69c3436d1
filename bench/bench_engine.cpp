// Cost of the engine's frame dispatch and delayed calls. A frame with N
// components that each have a per-frame call is priced against a plain C++
// loop of virtual calls over N objects of its own (not the engine's), at
// 1k, 10k and 100k: the cost per component should stay flat as N grows.
// Delayed calls are measured at growing counts so their n log n growth shows.
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

class Ticker : public eng::Component {
 public:
  void Update() override { ++ticks; }
  void Fire() { ++fired; }
  static void Reflect(eng::ClassBuilder<Ticker>& b) { b.Op("Fire", &Ticker::Fire); }
  long ticks = 0;
  long fired = 0;
};
ENG_COMPONENT(Ticker, 0);

// The baseline's own objects: a virtual per-frame call and the same counter,
// compiled as plainly as it gets (the compiler may fold the call into the loop).
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
  void Update() override { ++ticks; }
  long ticks = 0;
};

// Starts on a cache line like the engine's per-class loops, so neither
// side's speed hangs on where a build happens to place its loop.
[[gnu::noinline, gnu::aligned(64)]] void PlainFrames(std::vector<std::unique_ptr<PlainBase>>& list, int frames) {
  for (int f = 0; f < frames; ++f) {
    for (auto& o : list) o->Update();
    benchmark::ClobberMemory();
  }
}

[[gnu::noinline]] void EngineFrames(eng::Engine& engine, int frames) {
  for (int f = 0; f < frames; ++f) engine.Step(1.0 / 60);
}

// Per frame: engine.Step with N live Tickers (the frame's other work with no
// modules is part of the price) vs one pass of the plain loop. Many short
// rounds (half a million calls a side each), each round's two runs side by
// side, and the ratio taken round by round: the machine's drift and other
// processes' load on the shared cache then touch both runs of a round alike.
void BM_FrameDispatch_vsPlainLoop(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int n = static_cast<int>(state.range(0));
  const int frames = std::max(1, 500000 / n);
  for (auto _ : state) {
    eng::Engine engine;
    for (int i = 0; i < n; ++i) engine.CreateObject("o").AddComponent<Ticker>();
    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < n; ++i) plain.push_back(std::make_unique<PlainTicker>());
    engine.Step(1.0 / 60);  // every start runs
    bench::Pair p = bench::Interleave(
        101, [&] { EngineFrames(engine, frames); }, [&] { PlainFrames(plain, frames); }, 1);
    bench::Report(state, p, n >= 100000 ? 2.0 : 1.3, frames * 1e-3 * n, "us");  // per 1000 components
  }
}
BENCHMARK(BM_FrameDispatch_vsPlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Schedules n delayed calls spread over 10 s and steps until all have fired.
void BM_DelayedCalls(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<eng::Engine>();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 100; ++i) tickers.push_back(&engine->CreateObject("o").AddComponent<Ticker>());
    engine->Step(1.0 / 60);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) tickers[i % 100]->Invoke("Fire", 10.0f * static_cast<float>(i % 997) / 997.0f);
    while (engine->pendingInvokes() > 0) engine->Step(1.0 / 60);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DelayedCalls)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Complexity();

}  // namespace

BENCHMARK_MAIN();
