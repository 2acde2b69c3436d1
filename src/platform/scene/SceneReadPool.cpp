// Threads are started only as work waits for them, so a scene without
// includes starts none and a load with a few starts a few.
#include "platform/scene/SceneReadPool.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace eng {

namespace {
std::atomic<int> g_threads{-1};

// Parsing the game's scene takes a few milliseconds on one core. Each
// thread costs fresh memory of its own (stack, heap, a buffer the size of
// the largest file it read), and on a busy machine more threads only wait
// for cores, so two beside the caller are enough.
constexpr int kMostThreads = 2;
}  // namespace

void SceneReadPool::SetThreads(int threads) { g_threads = threads < 0 ? -1 : threads; }

int SceneReadPool::Threads() {
  const int set = g_threads;
  if (set >= 0) return set;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, kMostThreads);
}

SceneReadPool::SceneReadPool() : maxThreads_(Threads()) {}

SceneReadPool::~SceneReadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  posted_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void SceneReadPool::Run(Entry& e, std::string& scratch) {
  try {
    e.work(scratch);
  } catch (...) {
    e.thrown = std::current_exception();
  }
  e.work = nullptr;  // what it held goes now, not with the pool
}

SceneReadPool::Ticket SceneReadPool::Post(Work work) {
  Ticket ticket = 0;
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ticket = entries_.size();
    entries_.push_back(Entry{std::move(work)});
    const std::size_t waiting = entries_.size() - next_;
    start = static_cast<int>(threads_.size()) < maxThreads_ && threads_.size() < waiting;
  }
  if (start) {
    try {
      threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      maxThreads_ = static_cast<int>(threads_.size());  // the caller runs what is left
    }
  }
  posted_.notify_one();
  return ticket;
}

void SceneReadPool::Finish(Ticket ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  Entry& e = entries_.at(ticket);
  // While a thread works on this one, the caller takes on later work rather
  // than wait idle: on a busy machine the threads may not run at all.
  while (e.state != State::Done) {
    Entry* take = e.state == State::Waiting ? &e : nullptr;
    if (!take) {
      while (next_ < entries_.size() && entries_[next_].state != State::Waiting) ++next_;
      if (next_ < entries_.size()) take = &entries_[next_++];
    }
    if (!take) {
      finished_.wait(lock);
      continue;
    }
    take->state = State::Running;
    lock.unlock();
    Run(*take, callerScratch_);
    lock.lock();
    take->state = State::Done;
  }
  if (e.thrown) std::rethrow_exception(e.thrown);
}

void SceneReadPool::Serve() {
  std::string scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    while (next_ < entries_.size() && entries_[next_].state != State::Waiting) ++next_;
    if (stop_) return;
    if (next_ == entries_.size()) {
      posted_.wait(lock);
      continue;
    }
    Entry& e = entries_[next_++];
    e.state = State::Running;
    lock.unlock();
    Run(e, scratch);
    lock.lock();
    e.state = State::Done;
    finished_.notify_all();
  }
}

}  // namespace eng
