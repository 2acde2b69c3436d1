// Pointer events of the interface and the handler interfaces widgets (and
// game components sitting on interface elements) implement. Plain interfaces
// so a component can take part in routing by inheriting one, with no base.
#pragma once

#include "platform/core/Math.h"

namespace eng {

// One pointer (the mouse is id 0, touches 1.., scripted input -1).
// `position`/`delta` are in window pixels, origin BOTTOM-LEFT (y grows
// upward, like Input::mousePosition); `canvasPosition` is the same point in
// reference-canvas units (1280x720 at 1.0 scale), origin TOP-LEFT.
struct PointerEventData {
  Vector2 position;
  Vector2 delta;  // movement since the previous event of this pointer
  int pointerId = 0;
  Vector2 pressPosition;  // where the press started (window pixels)
  Vector2 canvasPosition;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// Press and release over the same element.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Every pointer move while pressed on the element (even once it left it).
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

// Implemented by everything the pointer can hit (images, labels, on-screen
// controls); hit testing asks it whether it currently catches the pointer.
class IRaycastTarget {
 public:
  virtual ~IRaycastTarget() = default;
  virtual bool IsRaycastTarget() const = 0;
};

// Implemented by everything that draws on a canvas; called in hierarchy order
// with the widget's rect already in window pixels (origin top-left).
struct UIRect {
  float x = 0, y = 0, w = 0, h = 0;  // top-left origin
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vector2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class IUIDrawable {
 public:
  virtual ~IUIDrawable() = default;
  // `r` in window pixels (top-left origin); `scale` = window pixels per canvas unit.
  virtual void DrawUI(const UIRect& r, float scale) = 0;
};

}  // namespace eng
