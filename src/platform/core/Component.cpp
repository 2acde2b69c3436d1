// Component plumbing: everything here forwards to the engine, which owns the
// lifecycle, delayed calls and routines.
#include "platform/core/Component.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

namespace {

// Slots of one size, carved from blocks that are kept for reuse; freed slots
// go on a list and are handed out again first. The engine runs on one thread.
// Sanitised builds take every component from the heap, so a component used
// after its removal is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct Pool {
  struct FreeSlot {
    FreeSlot* next;
  };
  FreeSlot* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

Pool& PoolFor(std::size_t slot) {
  // Never destroyed: components may outlive static destructors' order.
  static Pool* pools = new Pool[kLargestPooled / kGrain + 1];
  return pools[slot / kGrain];
}

std::size_t SlotSize(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

}  // namespace

void* Component::operator new(std::size_t size) {
  const std::size_t slot = SlotSize(size);
  if (!kPooled || slot > kLargestPooled) return ::operator new(size);
  Pool& pool = PoolFor(slot);
  if (pool.free) {
    void* p = pool.free;
    pool.free = pool.free->next;
    return p;
  }
  if (pool.cursor == nullptr || pool.cursor + slot > pool.end) {
    // Blocks stay for the whole run; the pool's slots are reused, not returned.
    static std::vector<void*>* blocks = new std::vector<void*>();
    const std::size_t bytes = std::max(kBlockBytes, slot * 16);
    pool.cursor = static_cast<char*>(::operator new(bytes));
    pool.end = pool.cursor + bytes;
    blocks->push_back(pool.cursor);
  }
  void* p = pool.cursor;
  pool.cursor += slot;
  return p;
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t slot = SlotSize(size);
  if (!kPooled || slot > kLargestPooled) {
    ::operator delete(p);
    return;
  }
  Pool& pool = PoolFor(slot);
  auto* f = static_cast<Pool::FreeSlot*>(p);
  f->next = pool.free;
  pool.free = f;
}

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::className() const { return class_->name; }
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
