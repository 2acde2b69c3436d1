// Equal-sized slots for objects made and removed often (components), kept
// in aligned blocks so a slot finds its pool from its address alone, and
// handed out lowest free slot first so objects made one after another lie
// in ascending order even where removed ones left holes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class SlotPool {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargestSlot = 1024;
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  // Bytes rounded up to whole grains.
  static std::size_t SlotSize(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

  SlotPool() = default;
  explicit SlotPool(std::size_t bytes) { SetSlotBytes(bytes); }
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // 0 until set; set once, before the first Take, to at most kLargestSlot.
  std::size_t slotBytes() const { return slot_; }
  void SetSlotBytes(std::size_t bytes);

  // A slot of slotBytes(), aligned to the grain (to 64 bytes when the slot
  // size is a multiple of 64).
  void* Take();
  // Back to the pool it came from. Blocks are kept for reuse, never
  // returned, so a pool must outlive every slot it handed out.
  static void Give(void* slot);

 private:
  struct Block;
  Block* AddBlock();
  std::size_t slot_ = 0;
  std::size_t firstBlock_ = 0;  // no block below this one has a free slot
  std::vector<Block*> blocks_;
};

}  // namespace eng
