// Messages from the host that may come from any thread at any time: they
// wait here, in arrival order, and are delivered on the game thread at the
// start of the next frame, so game code never sees another thread.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace eng {

class HostInbox : public EngineModule {
 public:
  // First in the frame, before input.
  static constexpr int kOrder = -1100;
  // More waiting than this and new ones are dropped (a host gone wild must
  // not eat the phone's memory); the count of drops is logged per frame.
  static constexpr size_t kMaxWaiting = 10000;

  explicit HostInbox(Engine& engine) : EngineModule(engine) {}
  int order() const override { return kOrder; }
  // Hands every waiting message to Host::DeliverMessage, oldest first.
  void BeginFrame() override;

  // While open, Post keeps messages for the next frame; while closed it logs
  // and drops them. Close also drops (and logs) whatever is still waiting.
  static void Open();
  static void Close();
  static bool isOpen();
  // Any thread. False when the message was dropped.
  static bool Post(const std::string& objectName, const std::string& operation, const std::string& message);
};

}  // namespace eng
