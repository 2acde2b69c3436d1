// Layout of an interface element inside its parent's rect. Laid out the way
// interface designers expect: anchors and pivot run 0..1 from the parent's
// BOTTOM-LEFT, anchoredPosition.y grows upward; the resulting rect is handed
// out in canvas units with a TOP-LEFT origin, which is what drawing wants.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;
class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Rect of this element in canvas units (reference 1280x720 scaled by the
  // canvas), origin top-left. An element without a canvas above it lays out
  // against the whole canvas area.
  UIRect canvasRect() const;
  // The same rect in window pixels (origin top-left).
  UIRect screenRect() const;
  // Rect size in canvas units.
  Vector2 rectSize() const { UIRect r = canvasRect(); return {r.w, r.h}; }

  void SetAnchoredPosition(Vector2 p) { anchoredPosition = p; }
  void SetSizeDelta(Vector2 s) { sizeDelta = s; }

  static void Reflect(ClassBuilder<RectTransform>& b);
};

// Canvas-unit rect of any object: its RectTransform's, or (no RectTransform)
// its parent's, or the whole canvas for a canvas object.
UIRect LayoutRectOf(const GameObject& go);
// One layout step: the element's rect inside its parent's rect P (canvas
// units, top-left). LayoutRectOf is this applied from the canvas down; the
// hit test applies it while walking the tree so each rect is placed once.
UIRect PlaceInParent(const RectTransform& rt, const UIRect& parentRect);

}  // namespace eng
