// Scene load against its floor: building a generated scene of thousands of
// objects with components and references, and freeing it, next to parsing
// the same JSON text alone and parsing plus freeing it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "BenchRatio.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneReadPool.h"

namespace {

class BenchData : public eng::Component {
 public:
  float speed = 0;
  int count = 0;
  eng::Vector3 direction;
  eng::Color color;
  std::string label;
  static void Reflect(eng::ClassBuilder<BenchData>& b) {
    b.Field("speed", &BenchData::speed).Field("count", &BenchData::count).Field("direction", &BenchData::direction);
    b.Field("color", &BenchData::color).Field("label", &BenchData::label);
  }
};

class BenchLink : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  eng::Ref<BenchData> data;
  std::vector<eng::Ref<eng::GameObject>> group;
  static void Reflect(eng::ClassBuilder<BenchLink>& b) {
    b.Field("target", &BenchLink::target).Field("data", &BenchLink::data).Field("group", &BenchLink::group);
  }
};

ENG_COMPONENT(BenchData, 0);
ENG_COMPONENT(BenchLink, 0);

// Groups of one root and nine children; every child carries data and links
// to its group root by id, to a sibling by relative path and to its own data
// by component pick.
std::string MakeScene(int objects) {
  std::string s = "{\"name\": \"Bench\", \"objects\": [\n";
  int groups = objects / 10;
  for (int g = 0; g < groups; ++g) {
    if (g) s += ",\n";
    std::string gid = "g" + std::to_string(g);
    s += "{\"name\": \"Group" + std::to_string(g) + "\", \"id\": \"" + gid + "\", \"position\": [" +
         std::to_string(g) + ", 0, 0], \"children\": [";
    for (int c = 0; c < 9; ++c) {
      if (c) s += ",";
      std::string name = "Item" + std::to_string(c);
      std::string sibling = "Item" + std::to_string((c + 1) % 9);
      s += "\n {\"name\": \"" + name + "\", \"position\": [0, " + std::to_string(c) +
           ", 1.5], \"rotation\": [0, 45, 0], \"components\": [" +
           "{\"class\": \"BenchData\", \"fields\": {\"speed\": 2.5, \"count\": " + std::to_string(c) +
           ", \"direction\": [0, 0, 1], \"color\": [1, 0.5, 0.25], \"label\": \"" + name + "\"}}," +
           "{\"class\": \"BenchLink\", \"fields\": {\"target\": \"@#" + gid + "\", \"data\": \"@.|BenchData\"," +
           " \"group\": [\"@..\", \"@../" + sibling + "\"]}}]}";
    }
    s += "]}";
  }
  s += "\n]}\n";
  return s;
}

// Ours: text to built objects, then the scene unloaded and freed. Baselines
// in the same rounds: nlohmann's parse of the same text alone (its document
// freed outside the timing), and parse plus free.
void BM_SceneLoadAndFree_vsParse(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const std::string text = MakeScene(static_cast<int>(state.range(0)));
  eng::Engine engine;
  for (auto _ : state) {
    std::vector<double> ours, parse, parseFree;
    bool ok = true;
    for (int r = 0; r < 11 && ok; ++r) {
      ours.push_back(bench::TimeOnce([&] {
        eng::SceneLoadResult res = eng::LoadSceneText(engine, text, "bench.json", "");
        ok = res.ok;
        engine.UnloadScene();
      }));
      nlohmann::json doc;
      parse.push_back(bench::TimeOnce([&] { doc = nlohmann::json::parse(text); }));
      benchmark::DoNotOptimize(doc);
      doc = nullptr;
      parseFree.push_back(bench::TimeOnce([&] {
        nlohmann::json d = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(d);
      }));
    }
    if (!ok) {
      state.SkipWithError("scene did not load");
      break;
    }
    const double o = bench::Median(ours), p = bench::Median(parse), pf = bench::Median(parseFree);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["parse_ms"] = p * 1e3;
    state.counters["parse_free_ms"] = pf * 1e3;
    state.counters["ratio"] = p > 0 ? o / p : 0;
    state.counters["ratio_vs_parse_free"] = pf > 0 ? o / pf : 0;
    state.counters["goal"] = 2.0;
    state.counters["objects"] = static_cast<double>(state.range(0));
  }
}

BENCHMARK(BM_SceneLoadAndFree_vsParse)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reading the game's scene with its included files (the ten levels, their
// templates, the interface) on the reading threads, against one thread.
// Figures only: the gain depends on the cores the machine has free.
void BM_ParseGameScene_threadsVsOne(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::SetAssetsDir(std::string(GAME_SOURCE_DIR) + "/assets");
  for (auto _ : state) {
    bool ok = true;
    bench::Pair p = bench::Interleave(
        11,
        [&] {
          eng::SceneReadPool::SetThreads(-1);
          ok = ok && eng::ParseSceneFile("scenes/GamePlay.json").scene != nullptr;
        },
        [&] {
          eng::SceneReadPool::SetThreads(0);
          ok = ok && eng::ParseSceneFile("scenes/GamePlay.json").scene != nullptr;
        });
    eng::SceneReadPool::SetThreads(-1);
    if (!ok) {
      state.SkipWithError("scene did not parse");
      break;
    }
    state.counters["threads_ms"] = p.ours * 1e3;
    state.counters["one_thread_ms"] = p.baseline * 1e3;
    state.counters["threads"] = eng::SceneReadPool::Threads();
  }
  eng::SetAssetsDir("");
}
BENCHMARK(BM_ParseGameScene_threadsVsOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
