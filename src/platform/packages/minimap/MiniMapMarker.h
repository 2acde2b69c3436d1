// A blip on the mini-map for the object it sits on. Hidden markers stay on
// their objects so a later Show brings the blip back; a marker on an inactive
// object is not drawn either, so hiding by deactivation also works.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace eng {

class MiniMapMarker : public Component {
 public:
  Color color{1, 0.85f, 0.1f, 1};
  bool visible = true;
  float size = 12;                 // canvas pixels
  std::string sprite = "circle";  // a Draw2D built-in sprite

  void Show() { visible = true; }
  void Hide() { visible = false; }
  // Visible and on a live object: what the map draws.
  bool shown() const { return visible && gameObject().activeInHierarchy(); }

  static void Reflect(ClassBuilder<MiniMapMarker>& b);
};

}  // namespace eng
