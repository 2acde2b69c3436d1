// A blip on the mini-map for the object it sits on. Hidden markers stay on
// their objects so a later Show brings the blip back; a marker on an inactive
// object is not drawn either, so hiding by deactivation also works. A marker
// on a group (an objective holding the pickup, the targets, the spot to
// reach) follows its pieces instead: it sits on the live child nearest to the
// one looking, since the group's own origin is nothing a player can reach.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

class MiniMapMarker : public Component {
 public:
  Color color{1, 0.85f, 0.1f, 1};
  bool visible = true;
  float size = 12;                 // canvas pixels
  std::string sprite = "circle";  // a Draw2D built-in sprite
  bool followChildren = false;     // sit on the nearest live child, not on the object itself

  void Show() { visible = true; }
  void Hide() { visible = false; }
  // Visible and on a live object: what the map draws.
  bool shown() const { return visible && gameObject().activeInHierarchy(); }
  // Where the blip sits for someone at `from`; false when there is nothing
  // to show (a group with no live piece left). A child counts as live while
  // it is active and any marker of its own is not hidden (a piece reported
  // done hides its marker before it is removed).
  bool WorldPosition(const Vector3& from, Vector3& out) const;

  // Every marker of `engine` that has woken, in the order they woke: what
  // the map walks each frame instead of every object of the scene.
  static const std::vector<Ref<MiniMapMarker>>& All(Engine& engine);

  void Awake() override;

  static void Reflect(ClassBuilder<MiniMapMarker>& b);
};

}  // namespace eng
