// A coloured rect or sprite on a canvas: panels, icons, backgrounds, bars.
// Doubles as the usual thing the pointer hits (raycastTarget). A filled image
// shows only the left fillAmount of itself (health and loading bars).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;

class Image : public Component, public IRaycastTarget, public IUIDrawable {
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;          // built-in sprite name; "" = plain rect
  std::string overrideSprite;  // shown instead of `sprite` when not empty
  bool raycastTarget = true;
  bool filled = false;
  float fillAmount = 1.0f;  // 0..1, used when `filled`

  const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }

  void Awake() override;
  bool IsRaycastTarget() const override { return raycastTarget; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<Image>& b);
};

}  // namespace eng
