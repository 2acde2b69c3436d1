// A text label on a canvas (UTF-8, drawn with the interface font). Labels do
// not catch the pointer unless asked to, so a caption never steals the click
// meant for what lies under it.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;

class Text : public Component, public IRaycastTarget, public IUIDrawable {
 public:
  std::string text;
  int fontSize = 24;  // canvas units
  Color color{0.196f, 0.196f, 0.196f, 1};
  int alignment = 0;  // 0 left, 1 centre, 2 right (vertically centred)
  bool raycastTarget = false;

  void SetText(const std::string& t) { text = t; }

  void Awake() override;
  bool IsRaycastTarget() const override { return raycastTarget; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<Text>& b);
};

}  // namespace eng

// API-READY
