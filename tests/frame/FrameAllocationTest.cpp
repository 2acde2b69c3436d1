// Frames of the real missions, played headless, counted for heap
// allocations: once the level has settled, the components that run every
// frame must not allocate. This binary replaces the global allocation
// functions to count, so it stands alone and holds nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"

// The replacements below pair malloc with free; GCC cannot see that every
// new in this program is one of them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Mission {
  explicit Mission(int level) {
    eng::Log::SetEcho(false);
    eng::Application::SetHeadless(true);
    eng::SetAssetsDir(std::string(GAME_SOURCE_DIR) + "/assets");
    eng::VirtualInput::ResetAll();
    dir = std::filesystem::temp_directory_path() / ("frame-alloc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store = std::make_unique<eng::Store>((dir / "store.json").string());
    eng::Store::SetCurrent(store.get());
    store->SetInt("CurrentLevel", level);
  }
  ~Mission() {
    eng::Store::SetCurrent(nullptr);
    eng::SetAssetsDir("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  eng::Engine engine;
  std::unique_ptr<eng::Store> store;
};

// Each level as it opens (briefing up, the character idling, enemies on
// watch, effects running): after the first seconds, when everything is awake
// and every list has its working size, frames are counted one by one.
TEST(FrameAllocation, SettledFramesOfEachMissionAllocateNothing) {
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Mission m(level);
    auto r = eng::SceneManager::LoadSceneNow("GamePlay");
    ASSERT_TRUE(r.ok) << r.error;
    for (int i = 0; i < 3 * 60; ++i) m.engine.Step(kFrame);
    std::vector<long> perFrame;
    for (int i = 0; i < 120; ++i) {
      const long before = g_allocations.load();
      m.engine.Step(kFrame);
      perFrame.push_back(g_allocations.load() - before);
    }
    long frames = 0, total = 0;
    for (long n : perFrame) {
      frames += n > 0;
      total += n;
    }
    EXPECT_EQ(total, 0) << frames << " of " << perFrame.size() << " settled frames allocated";
  }
}

}  // namespace
