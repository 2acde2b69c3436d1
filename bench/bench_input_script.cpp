// Input scripts as a recorded run makes them: hundreds of thousands of timed
// lines. Measures the load time per line and the memory the loaded script
// keeps, against the size of its own text (the floor of keeping it at all);
// the goal is to keep less than twice the text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "platform/input/InputScript.h"

namespace {

std::string MakeScript(int lines) {
  std::string text;
  char line[64];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "%.3f axis Horizontal %.2f\n", i * 0.001, (i % 200) / 100.0 - 1.0);
    text += line;
  }
  return text;
}

void BM_LoadScript(benchmark::State& state) {
  const std::string text = MakeScript(static_cast<int>(state.range(0)));
  double kept = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto script = std::make_unique<eng::InputScript>();
    std::string error;
    if (!script->LoadText(text, "bench.txt", error)) state.SkipWithError(error.c_str());
    kept = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(script->stepCount());
  }
  state.counters["kept_over_text"] = kept / static_cast<double>(text.size());
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadScript)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
