// Component plumbing: everything here forwards to the engine, which owns the
// lifecycle, delayed calls and routines.
#include "platform/core/Component.h"

#include <new>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SlotPool.h"

namespace eng {

namespace {

// One pool per class (and one per slot size for objects made without naming
// their class). Sanitised builds take every component from the heap, so a
// component used after its removal is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

bool Pooled(std::size_t size) { return kPooled && SlotPool::SlotSize(size) <= SlotPool::kLargestSlot; }

// Pools are never destroyed: components may outlive static destructors.
SlotPool& SizePool(std::size_t size) {
  static SlotPool* pools = new SlotPool[SlotPool::kLargestSlot / SlotPool::kGrain + 1];
  SlotPool& p = pools[SlotPool::SlotSize(size) / SlotPool::kGrain];
  if (p.slotBytes() == 0) p.SetSlotBytes(size);
  return p;
}

SlotPool& ClassPoolOf(const ClassInfo& info) {
  static SlotPool* pools = new SlotPool[detail::kMaxClasses];
  return pools[info.index];
}

SlotPool& ClassPool(const ClassInfo& info, std::size_t size) {
  SlotPool& p = ClassPoolOf(info);
  if (p.slotBytes() == 0) p.SetSlotBytes(size);
  // A class whose objects differ in size (never the case for one C++ class)
  // would not fit one pool; it takes the size pool instead.
  if (p.slotBytes() != SlotPool::SlotSize(size)) return SizePool(size);
  return p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  return SizePool(size).Take();
}

void* Component::operator new(std::size_t size, const ClassInfo& info) {
  if (!Pooled(size)) return ::operator new(size);
  return ClassPool(info, size).Take();
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!Pooled(size)) ::operator delete(p);
  else SlotPool::Give(p);
}

// Only for a constructor that throws; its size is not known here, but a
// class too large for the pools never gave its pool a slot size.
void Component::operator delete(void* p, const ClassInfo& info) noexcept {
  if (!p) return;
  if (!kPooled || ClassPoolOf(info).slotBytes() == 0) ::operator delete(p);
  else SlotPool::Give(p);
}

static_assert(sizeof(Component) == 32, "the component base grew past half a cache line");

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
