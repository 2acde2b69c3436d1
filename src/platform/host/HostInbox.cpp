// One mutex guards the queue and the open flag. Drop lines while closed are
// written under it too: then no game runs, and the lock keeps two senders
// from writing the log at once.
#include "platform/host/HostInbox.h"

#include <deque>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/host/Host.h"

namespace eng {
namespace {

// Carries host messages from any thread to the main one. Post queues them while the inbox is open,
// and BeginFrame takes the whole queue once a frame and delivers it in order. Close logs and
// discards what still waits, so Open starts with an empty queue.
struct Message {
  std::string objectName, operation, message;
};

struct Inbox {
  std::mutex mutex;
  bool open = false;
  std::deque<Message> waiting;
  size_t overflow = 0;
};

Inbox& TheInbox() {
  static Inbox inbox;
  return inbox;
}

// Post and Close call this with the mutex held, so nothing reached from here may use the inbox.
void LogDropped(const Message& m, const char* why) {
  Log::Error("host message " + Host::OneLine(m.operation) + " to '" + Host::OneLine(m.objectName) + "' dropped: " + why);
}

}  // namespace

void HostInbox::Open() {
  Inbox& in = TheInbox();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.open = true;
  in.overflow = 0;
}

void HostInbox::Close() {
  Inbox& in = TheInbox();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.open = false;
  for (const Message& m : in.waiting) LogDropped(m, "the game has ended");
  in.waiting.clear();
}

bool HostInbox::isOpen() {
  Inbox& in = TheInbox();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.open;
}

bool HostInbox::Post(const std::string& objectName, const std::string& operation, const std::string& message) {
  Inbox& in = TheInbox();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (!in.open) {
    LogDropped({objectName, operation, message}, "the game is not running");
    return false;
  }
  // When full, the newest message is lost and the waiting ones stay. Losses are only counted here
  // and logged as one line by BeginFrame.
  if (in.waiting.size() >= kMaxWaiting) {
    ++in.overflow;
    return false;
  }
  in.waiting.push_back({objectName, operation, message});
  return true;
}

void HostInbox::BeginFrame() {
  std::deque<Message> due;
  size_t overflow = 0;
  {
    Inbox& in = TheInbox();
    std::lock_guard<std::mutex> lock(in.mutex);
    // Swapped out so that delivery runs without the lock: an operation that posts a message would
    // otherwise block on the mutex its own thread holds. What it posts waits for the next frame.
    due.swap(in.waiting);
    std::swap(overflow, in.overflow);
  }
  if (overflow > 0)
    Log::Error("host: " + std::to_string(overflow) + " message(s) dropped, more than " + std::to_string(kMaxWaiting) +
               " were waiting");
  for (const Message& m : due) Host::DeliverMessage(m.objectName, m.operation, m.message);
}

}  // namespace eng
