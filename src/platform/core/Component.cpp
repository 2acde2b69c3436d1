// Component plumbing: everything here forwards to the engine, which owns the
// lifecycle, delayed calls and routines.
#include "platform/core/Component.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace eng {

namespace {

// Slots of one size, carved from aligned blocks that are kept for reuse;
// freed slots go on their pool's list and are handed out again first. A
// block starts with the pool it belongs to, so a slot finds its way home
// from its address alone. The engine runs on one thread. Sanitised builds
// take every component from the heap, so a component used after its removal
// is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kBlockHeader = 64;  // keeps slots of 64 bytes on cache lines

struct Pool {
  struct FreeSlot {
    FreeSlot* next;
  };
  std::size_t slot = 0;
  FreeSlot* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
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

void* Take(Pool& pool) {
  if (pool.free) {
    void* p = pool.free;
    pool.free = pool.free->next;
    return p;
  }
  if (pool.cursor == nullptr || pool.cursor + pool.slot > pool.end) {
    char* block = NewBlock();
    *reinterpret_cast<Pool**>(block) = &pool;
    pool.cursor = block + kBlockHeader;
    pool.end = block + kBlockBytes;
  }
  void* p = pool.cursor;
  pool.cursor += pool.slot;
  return p;
}

void Give(void* p) {
  auto block = reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kBlockBytes} - 1);
  Pool& pool = **reinterpret_cast<Pool**>(block);
  auto* f = static_cast<Pool::FreeSlot*>(p);
  f->next = pool.free;
  pool.free = f;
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
