// The interface's engine module: reads the pointer each frame (mouse and
// touches) into the PointerRouter, plays scripted pointer steps, and draws
// every live canvas through a Renderer overlay. Installed on demand by the
// first canvas or interface call, so scenes need no setup; headless runs
// keep all the logic and simply draw nothing.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

class Canvas;

class UIModule : public EngineModule {
 public:
  explicit UIModule(Engine& engine);
  ~UIModule() override;
  // After the input module has taken in the frame's events.
  int order() const override { return 100; }
  void BeginFrame() override;
  void OnSceneUnloaded() override;

  // Reads the mouse/touches from Input each frame; tests switch it off to
  // feed the router alone.
  void SetReadDevicePointer(bool on) { readDevice_ = on; }
  // Canvases tell the module when they wake, so finding the screen's
  // elements walks the canvases instead of every object of the scene.
  void AddCanvas(Canvas& canvas);

  struct Impl;
  Impl& impl() { return *impl_; }

  // Draws every live screen-space canvas (called from the overlay).
  void Draw();

 private:
  std::unique_ptr<Impl> impl_;
  int overlayId_ = -1;
  bool readDevice_ = true;
};

}  // namespace eng
