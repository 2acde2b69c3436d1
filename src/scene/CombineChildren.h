// Static scenery batching: at start, every active mesh below this object is
// merged into one mesh per material, so a level draws with a few draw calls
// instead of one per prop. Sources keep their objects and colliders; only
// their renderers are switched off.
#pragma once

#include "platform/core/Component.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class CombineChildren : public eng::Component {
 public:
  bool generateTriangleStrips = true;  // handed to the combining routine

  void Start() override;
  static void Reflect(eng::ClassBuilder<CombineChildren>& b);
};

}  // namespace game
