// The input phase of the frame (step 1): polls the window's events when a
// window exists, then takes the snapshot that Input and VirtualInput read
// for the rest of the frame. The Input/VirtualInput facades install it on
// first use, so game code never has to; a new engine starts with fresh input.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

class InputModule : public EngineModule {
 public:
  static constexpr int kOrder = -1000;
  explicit InputModule(Engine& engine);
  ~InputModule() override;
  int order() const override { return kOrder; }
  void BeginFrame() override;

  // Installs the module on the current engine if needed; null without an engine.
  static InputModule* Ensure();
  // Connected game controllers (windowed runs).
  int controllerCount() const;
};

}  // namespace eng
