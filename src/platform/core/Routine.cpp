// The waits a routine can make. Each records what it waits for in the
// promise; the engine checks it in the delayed-call phase of every frame.
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

namespace eng {

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  Engine* e = Engine::Current();
  frame = e ? e->frameCount() : 0;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = Wait::Seconds;
  Engine* e = Engine::Current();
  until = (e ? e->time() : 0.0) + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(const std::shared_ptr<AsyncOperation>& op) {
  wait = Wait::Load;
  load = op;
  return {};
}

}  // namespace eng
