// Canvas scaling from the 1280x720 design size to the window, and the hook
// that installs the interface module as soon as an interface exists.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(Canvas, 0);

void Canvas::Reflect(ClassBuilder<Canvas>& b) {
  b.Field("sortingOrder", &Canvas::sortingOrder);
  b.Field("worldSpace", &Canvas::worldSpace);
}

void Canvas::Awake() { gameObject().engine().Module<UIModule>().AddCanvas(*this); }

float Canvas::scaleFactor() {
  float sx = static_cast<float>(Screen::width()) / kReferenceWidth;
  float sy = static_cast<float>(Screen::height()) / kReferenceHeight;
  if (sx <= 0 || sy <= 0) return 1.0f;
  return std::sqrt(sx * sy);
}

Vector2 Canvas::canvasSize() {
  float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

}  // namespace eng
