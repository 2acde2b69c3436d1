// Blocks of slots with a header that names the pool and marks the free
// slots in a bitmap; the lowest free slot of the earliest block goes first.
// The engine runs on one thread, so nothing here locks.
#include "platform/core/SlotPool.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace eng {

namespace {
constexpr std::size_t kWords = SlotPool::kBlockBytes / SlotPool::kGrain / 64;

// Blocks are carved from large regions rather than asked of the heap one by
// one with their alignment: aligned heap blocks leave gaps that small
// allocations elsewhere then fill, scattering them.
char* NewBlock() {
  constexpr std::size_t kBlocksPerRegion = 16;
  constexpr std::size_t kBytes = SlotPool::kBlockBytes;
  static char* next = nullptr;
  static char* last = nullptr;
  if (next == last) {
    auto* region = static_cast<char*>(::operator new((kBlocksPerRegion + 1) * kBytes));
    auto start = (reinterpret_cast<std::uintptr_t>(region) + kBytes - 1) & ~(std::uintptr_t{kBytes} - 1);
    next = region + (start - reinterpret_cast<std::uintptr_t>(region));
    last = next + kBlocksPerRegion * kBytes;
  }
  char* block = next;
  next += kBytes;
  return block;
}
}  // namespace

struct SlotPool::Block {
  SlotPool* pool;
  std::uint32_t index;       // in the pool's list of blocks
  std::uint32_t freeCount;
  std::uint32_t firstWord;   // no free slot below this word of the bitmap
  std::uint64_t free[kWords];  // bit set: slot free
};

namespace {
// The header in whole cache lines (checked against the block's size where
// it is made), so slots of 64 bytes sit on cache lines.
constexpr std::size_t kHeader = (8 + 4 * 4 + kWords * 8 + 63) / 64 * 64;
}  // namespace

void SlotPool::SetSlotBytes(std::size_t bytes) {
  if (slot_ != 0 || bytes == 0 || SlotSize(bytes) > kLargestSlot)
    throw std::logic_error("slot pool: slot size set twice or out of range");
  slot_ = SlotSize(bytes);
}

SlotPool::Block* SlotPool::AddBlock() {
  static_assert(sizeof(Block) <= kHeader);
  auto* b = new (NewBlock()) Block();
  const std::size_t slots = (kBlockBytes - kHeader) / slot_;
  b->pool = this;
  b->index = static_cast<std::uint32_t>(blocks_.size());
  b->freeCount = static_cast<std::uint32_t>(slots);
  b->firstWord = 0;
  for (std::size_t i = 0; i < slots; ++i) b->free[i / 64] |= std::uint64_t{1} << (i % 64);
  blocks_.push_back(b);
  return b;
}

void* SlotPool::Take() {
  if (slot_ == 0) throw std::logic_error("slot pool: no slot size");
  Block* b = nullptr;
  for (std::size_t i = firstBlock_; i < blocks_.size() && !b; ++i)
    if (blocks_[i]->freeCount > 0) b = blocks_[i];
  if (!b) b = AddBlock();
  firstBlock_ = b->index;
  std::size_t w = b->firstWord;
  while (b->free[w] == 0) ++w;
  b->firstWord = static_cast<std::uint32_t>(w);
  const auto bit = static_cast<std::size_t>(__builtin_ctzll(b->free[w]));
  b->free[w] &= b->free[w] - 1;
  --b->freeCount;
  return reinterpret_cast<char*>(b) + kHeader + (w * 64 + bit) * slot_;
}

void SlotPool::Give(void* slot) {
  auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(std::uintptr_t{kBlockBytes} - 1));
  SlotPool& pool = *b->pool;
  const auto i = static_cast<std::size_t>(static_cast<char*>(slot) - reinterpret_cast<char*>(b) - kHeader) / pool.slot_;
  b->free[i / 64] |= std::uint64_t{1} << (i % 64);
  ++b->freeCount;
  b->firstWord = std::min(b->firstWord, static_cast<std::uint32_t>(i / 64));
  pool.firstBlock_ = std::min<std::size_t>(pool.firstBlock_, b->index);
}

}  // namespace eng
