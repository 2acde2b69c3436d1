// Cost of the engine's frame dispatch and delayed calls. The dispatch is
// measured against a plain loop of virtual calls over the same components,
// the baseline the frame loop must stay close to; delayed calls are measured
// at growing counts so their n log n growth shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

void BM_FrameDispatch(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  for (int i = 0; i < state.range(0); ++i) engine.CreateObject("o").AddComponent<Ticker>();
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

// Baseline: the same components called through a plain vector of pointers.
void BM_PlainVirtualLoop(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  std::vector<eng::Component*> list;
  for (int i = 0; i < state.range(0); ++i) list.push_back(&engine.CreateObject("o").AddComponent<Ticker>());
  engine.Step(1.0 / 60);
  for (auto _ : state) {
    for (eng::Component* c : list) c->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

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
