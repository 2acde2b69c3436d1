// Prices the physics layer against bare Bullet: 500 falling boxes and 50 ray
// casts per step, once through our components and queries, once as direct
// Bullet calls on the same layout. Both run the same number of steps so the
// worlds go through the same falling, piling and settling.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletReference.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kRays = 50;
constexpr int kSteps = 300;

void BM_PhysicsLayer(benchmark::State& state) {
  eng::Log::SetEcho(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<eng::Engine>();
    eng::GameObject& ground = engine->CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<eng::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < kBoxes; ++i) {
      eng::GameObject& box = engine->CreateObject("Box");
      box.transform().SetPosition(eng::BulletReference::GridPosition(i));
      box.AddComponent<eng::BoxCollider>();
      box.AddComponent<eng::Rigidbody>();
    }
    engine->Step(eng::Engine::fixedDeltaTime);  // builds the world
    state.ResumeTiming();
    int hits = 0;
    for (int s = 0; s < kSteps; ++s) {
      engine->Step(eng::Engine::fixedDeltaTime);
      for (int r = 0; r < kRays; ++r) {
        eng::Vector3 p = eng::BulletReference::GridPosition(r * 2);
        hits += eng::Physics::Raycast({p.x, 20, p.z}, {0, -1, 0}, 25.0f, eng::Physics::AllLayers) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_PhysicsLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareBullet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::BulletReference>(kBoxes);
    world->Step(eng::Engine::fixedDeltaTime);
    state.ResumeTiming();
    int hits = 0;
    for (int s = 0; s < kSteps; ++s) {
      world->Step(eng::Engine::fixedDeltaTime);
      hits += world->CastRays(kRays);
    }
    benchmark::DoNotOptimize(hits);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_BareBullet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
