// Prices the physics layer against bare Bullet: 500 boxes and 50 ray casts
// per 0.02 s step, once through our components and queries, once as direct
// Bullet calls on the same layout. Two worlds: boxes that never sleep (piled
// and jostling, every body in the solver each step), and the same boxes
// settled and asleep, where the layer's cost should follow the few awake
// bodies (none) rather than all of them. Each world is built and brought to
// its state outside the timing; rounds of the two sides alternate. The
// steps alone are timed too (step_ratio): the layer's nearest-hit rays skip
// much of Bullet's own ray work, which would otherwise hide what a step
// costs on top of Bullet's.
#include <memory>

#include "BenchRatio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletReference.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kRays = 50;
constexpr int kStepsPerRound = 10;
constexpr int kRounds = 51;

struct LayerWorld {
  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  std::vector<eng::Rigidbody*> bodies;

  explicit LayerWorld(bool sleepless) {
    eng::GameObject& ground = engine->CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<eng::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < kBoxes; ++i) {
      eng::GameObject& box = engine->CreateObject("Box");
      box.transform().SetPosition(eng::BulletReference::GridPosition(i));
      box.AddComponent<eng::BoxCollider>();
      auto& rb = box.AddComponent<eng::Rigidbody>();
      if (sleepless) rb.sleepThreshold = 0;
      bodies.push_back(&rb);
    }
  }
  int Awake() const {
    int n = 0;
    for (auto* rb : bodies) n += rb->IsSleeping() ? 0 : 1;
    return n;
  }
  void StepOnly() { engine->Step(eng::Engine::fixedDeltaTime); }
  int Step() {
    StepOnly();
    int hits = 0;
    for (int r = 0; r < kRays; ++r) {
      eng::Vector3 p = eng::BulletReference::GridPosition(r * 2);
      hits += eng::Physics::Raycast({p.x, 20, p.z}, {0, -1, 0}, 25.0f, eng::Physics::AllLayers) ? 1 : 0;
    }
    return hits;
  }
};

struct BareWorld {
  eng::BulletReference world;
  explicit BareWorld(bool sleepless) : world(kBoxes, sleepless) {}
  int Awake() const { return world.AwakeCount(); }
  void StepOnly() { world.Step(eng::Engine::fixedDeltaTime); }
  int Step() {
    StepOnly();
    return world.CastRays(kRays);
  }
};

// Steps both worlds alike until they are where the benchmark wants them:
// settled into piles (sleepless), or with every box asleep.
template <class W>
void Prepare(W& w, bool sleepless) {
  for (int s = 0; s < 3000; ++s) {
    w.Step();
    if (s >= 250 && (sleepless || w.Awake() == 0)) return;
  }
}

// Out of line so a profiler can collect the measured rounds alone
// (valgrind --toggle-collect='*StepRound*').
template <class W>
[[gnu::noinline]] int StepRound(W& w) {
  int hits = 0;
  for (int s = 0; s < kStepsPerRound; ++s) hits += w.Step();
  return hits;
}
template <class W>
[[gnu::noinline]] void StepOnlyRound(W& w) {
  for (int s = 0; s < kStepsPerRound; ++s) w.StepOnly();
}

void Compare(benchmark::State& state, bool sleepless, double goal) {
  eng::Log::SetEcho(false);
  for (auto _ : state) {
    LayerWorld ours(sleepless);
    BareWorld bare(sleepless);
    Prepare(ours, sleepless);
    Prepare(bare, sleepless);
    int hits = 0;
    bench::Pair p = bench::Interleave(
        kRounds, [&] { hits += StepRound(ours); }, [&] { hits += StepRound(bare); });
    benchmark::DoNotOptimize(hits);
    bench::Report(state, p, goal, kStepsPerRound, "us");
    bench::Pair steps = bench::Interleave(
        kRounds, [&] { StepOnlyRound(ours); }, [&] { StepOnlyRound(bare); });
    state.counters["ours_step_us"] = steps.ours * 1e6 / kStepsPerRound;
    state.counters["base_step_us"] = steps.baseline * 1e6 / kStepsPerRound;
    state.counters["step_ratio"] = steps.ratio();
    state.counters["awake_ours"] = ours.Awake();
    state.counters["awake_base"] = bare.Awake();
  }
}

// Baseline: the same world as direct Bullet calls (BulletReference).
void BM_PhysicsAwake_vsBareBullet(benchmark::State& state) { Compare(state, true, 1.05); }
void BM_PhysicsAsleep_vsBareBullet(benchmark::State& state) { Compare(state, false, 1.03); }
BENCHMARK(BM_PhysicsAwake_vsBareBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsAsleep_vsBareBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
