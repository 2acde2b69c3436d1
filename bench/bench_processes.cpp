// Whole game processes, as a player or a bot starts them. Cold start: the
// headless first frame of "GamePlay" at level 0 against the same for the
// splash scene, rounds interleaved. Bot: the ten missions back to back, one
// process each, in game seconds per wall second. Each mission starts from a
// store holding the coins a career has on reaching it, so the purchases of
// levels 4 and 9 are made and every mission is played to its end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "BenchRatio.h"

namespace {

std::string Store() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() / ("bench-processes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / ("store" + std::to_string(serial++) + ".json")).string();
}

// Coins held on reaching each level in a career from a fresh store.
constexpr int kCareerCoins[10] = {0, 10000, 25000, 40000, 60000, 50000, 70000, 90000, 115000, 140000};

// A store file holding `coins` with levels up to `level` unlocked.
std::string SeededStore(int level, int coins) {
  const std::string path = Store();
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fprintf(f, "{\"version\":1,\"ints\":{\"Coins\":%d,\"UnlockLevels\":%d}}\n", coins, level);
    std::fclose(f);
  }
  return path;
}

// Runs the game with `args`; its last line of standard output.
std::string Run(const std::string& args, const std::string& store = Store()) {
  const std::string cmd = std::string("'") + GAME_BINARY + "' " + args + " --store '" + store + "' 2>/dev/null";
  std::string last, line;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) last = buf;
    ::pclose(p);
  }
  return last;
}

void BM_ColdStartGamePlay_vsSplash(benchmark::State& state) {
  for (auto _ : state) {
    bench::Pair p = bench::Interleave(
        11, [] { Run("--headless --scene GamePlay --level 0 --frames 1"); },
        [] { Run("--headless --scene Splash --frames 1"); });
    bench::Report(state, p, 1.5, 1.0, "ms");
  }
}
BENCHMARK(BM_ColdStartGamePlay_vsSplash)->Iterations(1)->Unit(benchmark::kMillisecond);

// "ratio" here is game seconds per wall second (a floor, not a ceiling).
void BM_BotTenMissions_game_s_per_wall_s(benchmark::State& state) {
  for (auto _ : state) {
    double game = 0;
    int won = 0;
    const double wall = bench::TimeOnce([&] {
      for (int level = 0; level < 10; ++level) {
        const std::string line = Run("--headless --autoplay --level " + std::to_string(level),
                                      SeededStore(level, kCareerCoins[level]));
        const size_t in = line.find(" in ");
        if (in != std::string::npos) game += std::atof(line.c_str() + in + 4);
        if (line.rfind("won", 0) == 0) ++won;
      }
    });
    state.counters["game_s"] = game;
    state.counters["wall_s"] = wall;
    state.counters["won"] = won;
    state.counters["ratio"] = wall > 0 ? game / wall : 0;
    state.counters["goal"] = 1000;
  }
}
BENCHMARK(BM_BotTenMissions_game_s_per_wall_s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
