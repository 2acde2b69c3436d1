// Component plumbing: everything here forwards to the engine, which owns the
// lifecycle, delayed calls and routines.
#include "platform/core/Component.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace eng {

namespace {

// Slots of one size, carved from aligned blocks that are kept for reuse. A
// block starts with a header naming its pool and marking its free slots, so
// a slot finds its way home from its address alone. The lowest free slot of
// the earliest block is handed out first, so components made one after
// another lie in ascending order even where removed ones left holes (after a
// scene switch, say), and a frame's walk over them stays in order. The
// engine runs on one thread. Sanitised builds take every component from the
// heap, so a component used after its removal is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kWords = kBlockBytes / kGrain / 64;

struct Pool;
struct BlockHeader {
  Pool* pool;
  std::uint32_t index;       // in the pool's list of blocks
  std::uint32_t freeCount;
  std::uint32_t firstWord;   // no free slot below this word of the bitmap
  std::uint64_t free[kWords];  // bit set: slot free
};
// Whole cache lines, so slots of 64 bytes sit on cache lines.
constexpr std::size_t kBlockHeader = (sizeof(BlockHeader) + 63) / 64 * 64;

struct Pool {
  std::size_t slot = 0;
  std::size_t firstBlock = 0;  // no block below this one has a free slot
  std::vector<BlockHeader*> blocks;
};

std::size_t SlotSize(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }
bool Pooled(std::size_t size) { return kPooled && SlotSize(size) <= kLargestPooled; }

// Pools are never destroyed: components may outlive static destructors.
Pool& SizePool(std::size_t slot) {
  static Pool* pools = new Pool[kLargestPooled / kGrain + 1];
  Pool& p = pools[slot / kGrain];
  p.slot = slot;
  return p;
}

Pool& ClassPoolOf(const ClassInfo& info) {
  static Pool* pools = new Pool[detail::kMaxClasses];
  return pools[info.index];
}

Pool& ClassPool(const ClassInfo& info, std::size_t slot) {
  Pool& p = ClassPoolOf(info);
  if (p.slot != slot) {
    // A class whose objects differ in size (never the case for one C++
    // class) would not fit one pool; it takes the size pool instead.
    if (p.slot != 0) return SizePool(slot);
    p.slot = slot;
  }
  return p;
}

// Blocks are carved from large regions rather than asked of the heap one by
// one with their alignment: aligned heap blocks leave gaps that small
// allocations elsewhere then fill, scattering them. Blocks stay for the whole
// run; their slots are reused, not returned.
char* NewBlock() {
  constexpr std::size_t kBlocksPerRegion = 16;
  static char* next = nullptr;
  static char* last = nullptr;
  if (next == last) {
    auto* region = static_cast<char*>(::operator new((kBlocksPerRegion + 1) * kBlockBytes));
    auto start = (reinterpret_cast<std::uintptr_t>(region) + kBlockBytes - 1) & ~(std::uintptr_t{kBlockBytes} - 1);
    next = region + (start - reinterpret_cast<std::uintptr_t>(region));
    last = next + kBlocksPerRegion * kBlockBytes;
  }
  char* block = next;
  next += kBlockBytes;
  return block;
}

BlockHeader* AddBlock(Pool& pool) {
  auto* h = new (NewBlock()) BlockHeader();
  const std::size_t slots = (kBlockBytes - kBlockHeader) / pool.slot;
  h->pool = &pool;
  h->index = static_cast<std::uint32_t>(pool.blocks.size());
  h->freeCount = static_cast<std::uint32_t>(slots);
  h->firstWord = 0;
  for (std::size_t i = 0; i < slots; ++i) h->free[i / 64] |= std::uint64_t{1} << (i % 64);
  pool.blocks.push_back(h);
  return h;
}

void* Take(Pool& pool) {
  BlockHeader* h = nullptr;
  for (std::size_t b = pool.firstBlock; b < pool.blocks.size() && !h; ++b)
    if (pool.blocks[b]->freeCount > 0) h = pool.blocks[b];
  if (!h) h = AddBlock(pool);
  pool.firstBlock = h->index;
  std::size_t w = h->firstWord;
  while (h->free[w] == 0) ++w;
  h->firstWord = static_cast<std::uint32_t>(w);
  const int bit = __builtin_ctzll(h->free[w]);
  h->free[w] &= h->free[w] - 1;
  --h->freeCount;
  return reinterpret_cast<char*>(h) + kBlockHeader + (w * 64 + static_cast<std::size_t>(bit)) * pool.slot;
}

void Give(void* p) {
  auto* h = reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kBlockBytes} - 1));
  Pool& pool = *h->pool;
  const std::size_t i = static_cast<std::size_t>(static_cast<char*>(p) - reinterpret_cast<char*>(h) - kBlockHeader) / pool.slot;
  h->free[i / 64] |= std::uint64_t{1} << (i % 64);
  ++h->freeCount;
  h->firstWord = std::min(h->firstWord, static_cast<std::uint32_t>(i / 64));
  pool.firstBlock = std::min<std::size_t>(pool.firstBlock, h->index);
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  return Take(SizePool(SlotSize(size)));
}

void* Component::operator new(std::size_t size, const ClassInfo& info) {
  if (!Pooled(size)) return ::operator new(size);
  return Take(ClassPool(info, SlotSize(size)));
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!Pooled(size)) ::operator delete(p);
  else Give(p);
}

// Only for a constructor that throws; its size is not known here, but a
// class too large for the pools never gave its pool a slot size.
void Component::operator delete(void* p, const ClassInfo& info) noexcept {
  if (!p) return;
  if (!kPooled || ClassPoolOf(info).slot == 0) ::operator delete(p);
  else Give(p);
}

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::className() const { return classInfo().name; }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::CompareTag(const std::string& t) const { return object_->CompareTag(t); }

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  object_->engine().SetEnabled(*this, on);
}

void Component::Invoke(const std::string& name, float seconds) { object_->engine().ScheduleInvoke(*this, name, seconds); }
void Component::CancelInvoke(const std::string& name) { object_->engine().CancelInvoke(*this, name); }
void Component::CancelInvoke() { object_->engine().CancelInvoke(*this, ""); }
bool Component::IsInvoking(const std::string& name) const { return object_->engine().IsInvoking(*this, name); }
bool Component::IsInvoking() const { return object_->engine().IsInvoking(*this, ""); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  return object_->engine().StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) { object_->engine().StopRoutine(*this, handle); }
void Component::StopAllCoroutines() { object_->engine().StopRoutines(*this); }

}  // namespace eng
