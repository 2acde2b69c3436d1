// Component plumbing: everything here forwards to the engine, which owns the
// lifecycle, delayed calls and routines.
#include "platform/core/Component.h"

#include "platform/core/Engine.h"

namespace eng {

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
