// The slot pools components come from: slots handed out in ascending order,
// holes refilled lowest first, every slot going home to its own pool, and
// blocks filled across their ends. Pools live for the whole run, as the
// engine's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/core/SlotPool.h"

using namespace eng;

namespace {

std::uintptr_t Addr(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

std::vector<void*> TakeMany(SlotPool& pool, int n) {
  std::vector<void*> out;
  for (int i = 0; i < n; ++i) out.push_back(pool.Take());
  return out;
}

TEST(SlotPool, HandsOutAscendingAlignedSlotsAcrossBlocks) {
  static SlotPool pool(64);
  const int perBlock = static_cast<int>(SlotPool::kBlockBytes / 64);  // an upper bound: the header takes some
  std::vector<void*> slots = TakeMany(pool, perBlock + 10);
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(Addr(slots[i]) % 64, 0u) << i;
    if (i > 0 && Addr(slots[i]) / SlotPool::kBlockBytes == Addr(slots[i - 1]) / SlotPool::kBlockBytes) {
      EXPECT_EQ(Addr(slots[i]) - Addr(slots[i - 1]), 64u) << i;
    }
  }
  std::vector<void*> sorted = slots;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "no slot handed out twice";
  for (void* p : slots) SlotPool::Give(p);
}

TEST(SlotPool, RefillsHolesLowestFirstWhateverTheOrderTheyWereFreed) {
  static SlotPool pool(80);
  std::vector<void*> slots = TakeMany(pool, 2000);  // more than one block
  // Free a scattered set, in an order unrelated to their addresses.
  std::vector<size_t> freed = {1500, 3, 999, 42, 1999, 7, 1000, 0};
  for (size_t i : freed) SlotPool::Give(slots[i]);
  std::sort(freed.begin(), freed.end());
  for (size_t i : freed) EXPECT_EQ(pool.Take(), slots[i]) << i;
  void* fresh = pool.Take();
  EXPECT_EQ(std::find(slots.begin(), slots.end(), fresh), slots.end()) << "then a slot never used";
  SlotPool::Give(fresh);
  for (void* p : slots) SlotPool::Give(p);
  EXPECT_EQ(pool.Take(), slots[0]) << "an emptied pool starts again from its first slot";
  SlotPool::Give(slots[0]);
}

TEST(SlotPool, SlotsGoHomeToTheirOwnPoolAmongPoolsOfOneSize) {
  static SlotPool a(48), b(48);
  void* fromA = a.Take();
  void* fromB = b.Take();
  SlotPool::Give(fromA);
  SlotPool::Give(fromB);
  EXPECT_EQ(a.Take(), fromA);
  EXPECT_EQ(b.Take(), fromB);
  SlotPool::Give(fromA);
  SlotPool::Give(fromB);
}

TEST(SlotPool, SizesRoundToGrainsAndAreSetOnce) {
  EXPECT_EQ(SlotPool::SlotSize(1), 16u);
  EXPECT_EQ(SlotPool::SlotSize(64), 64u);
  EXPECT_EQ(SlotPool::SlotSize(65), 80u);
  static SlotPool pool;
  EXPECT_EQ(pool.slotBytes(), 0u);
  EXPECT_THROW(pool.Take(), std::logic_error);
  EXPECT_THROW(pool.SetSlotBytes(SlotPool::kLargestSlot + 1), std::logic_error);
  pool.SetSlotBytes(72);
  EXPECT_EQ(pool.slotBytes(), 80u);
  EXPECT_THROW(pool.SetSlotBytes(96), std::logic_error);
}

}  // namespace
