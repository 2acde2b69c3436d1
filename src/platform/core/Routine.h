// Routines are C++20 coroutines owned by a component: `co_await NextFrame{}`,
// `co_await WaitForSeconds{2}` (game time) or `co_await asyncOperation`. The
// engine resumes them in the delayed-call phase of the frame.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace eng {

class AsyncOperation;

struct NextFrame {};
struct WaitForSeconds {
  float seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, Seconds, Load };
    Wait wait = Wait::None;
    double until = 0;      // game time for Seconds
    std::uint64_t frame = 0;  // frame the wait was set in, for Frame
    std::shared_ptr<AsyncOperation> load;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(const std::shared_ptr<AsyncOperation>& op);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Identifies a running routine for StopCoroutine; 0 is none.
using RoutineHandle = std::uint64_t;

}  // namespace eng
