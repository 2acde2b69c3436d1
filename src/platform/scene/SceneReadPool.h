// A few threads that read and parse a scene's included files ahead of the
// loader. Work runs in the order it was posted, and the loader takes each
// result in that same order, running the work itself when no thread has
// started it yet: with no threads everything runs on the caller, so what a
// load reports never depends on the timing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class SceneReadPool {
 public:
  using Ticket = std::size_t;

  // Threads a pool starts at most: -1 (the default) picks by the machine's
  // cores, 0 runs all work on the thread that asks for it.
  static void SetThreads(int threads);
  static int Threads();

  SceneReadPool();
  // Drops the work no thread has begun and waits for the rest.
  ~SceneReadPool();
  SceneReadPool(const SceneReadPool&) = delete;
  SceneReadPool& operator=(const SceneReadPool&) = delete;

  // `work` gets a buffer of the thread that runs it, kept between its
  // works: files read one after another reuse the same memory.
  using Work = std::function<void(std::string& scratch)>;
  Ticket Post(Work work);
  // Returns once the work of `ticket` has run, here if no thread took it;
  // what it threw is thrown again here.
  void Finish(Ticket ticket);

 private:
  enum class State { Waiting, Running, Done };
  struct Entry {
    Work work;
    State state = State::Waiting;
    std::exception_ptr thrown;
  };
  static void Run(Entry& e, std::string& scratch);
  void Serve();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable finished_;
  std::deque<Entry> entries_;  // by ticket; references stay valid as it grows
  std::size_t next_ = 0;       // first entry a thread may still take
  bool stop_ = false;
  int maxThreads_ = 0;
  std::vector<std::thread> threads_;
  std::string callerScratch_;  // for work run by Finish
};

}  // namespace eng
