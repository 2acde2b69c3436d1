// Root of a screen-space interface. Designed at 1280x720 and scaled to the
// window with an equal width/height match (scale = sqrt(sx*sy)), so a layout
// keeps its proportions on other shapes. Everything below it draws in
// hierarchy order; a higher sortingOrder draws (and catches the pointer) on top.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

template <class C> class ClassBuilder;

class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1280.0f;
  static constexpr float kReferenceHeight = 720.0f;

  int sortingOrder = 0;
  // A canvas placed in the world (floating health bars): its logic runs, but
  // it is neither drawn as an overlay nor hit by the pointer.
  bool worldSpace = false;

  void Awake() override;

  // Window pixels per canvas unit for the current Screen size.
  static float scaleFactor();
  // Size of the canvas area in canvas units (1280x720 on a 16:9 window).
  static Vector2 canvasSize();

  static void Reflect(ClassBuilder<Canvas>& b);
};

}  // namespace eng
