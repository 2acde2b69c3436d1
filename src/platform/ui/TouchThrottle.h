// On-screen vertical throttle lever: dragging sets a value between minValue
// (bottom) and maxValue (top) that stays where it was left. The value goes to
// a virtual axis (axisName, when set) and to bound operations taking a float
// (onValueChanged), e.g. a plane's thrust setter.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIBinding.h"

namespace eng {

template <class C> class ClassBuilder;

class TouchThrottle : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler,
                      public IRaycastTarget, public IUIDrawable {
 public:
  std::string axisName;
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool returnToMin = false;  // spring back when let go
  std::vector<UIBinding> onValueChanged;
  Color trackColor{1, 1, 1, 0.25f};
  Color backingColor{0, 0, 0, 0.4f};  // under the face, so the edge shows on pale ground
  Color knobColor{1, 1, 1, 0.7f};

  void SetValue(float v);

  void Awake() override;
  void Start() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  bool IsRaycastTarget() const override { return true; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<TouchThrottle>& b);

 private:
  void SetFromPointer(const PointerEventData& e);
};

}  // namespace eng
