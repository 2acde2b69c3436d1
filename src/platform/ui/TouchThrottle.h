// On-screen vertical throttle lever: dragging sets a value between minValue
// (bottom) and maxValue (top) that stays where it was left. The value goes to
// a virtual axis (axisName, when set) and to bound operations taking a float
// (onValueChanged), e.g. a plane's thrust setter. Keys bound to `keyAxisName`
// move the lever at `keySpeed` of its range per second while it is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/InputBindings.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIBinding.h"

namespace eng {

template <class C> class ClassBuilder;

class TouchThrottle : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler,
                      public IRaycastTarget, public IUIDrawable, public BoundControl {
 public:
  std::string axisName;
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool returnToMin = false;  // spring back when let go
  std::string keyAxisName;   // bound axis that moves the lever (empty: none)
  float keySpeed = 0.5f;     // share of the range per second at full axis
  std::vector<UIBinding> onValueChanged;
  Color trackColor{1, 1, 1, 0.25f};
  Color backingColor{0, 0, 0, 0.4f};  // under the face, so the edge shows on pale ground
  Color knobColor{1, 1, 1, 0.7f};

  void SetValue(float v);

  ~TouchThrottle() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void FeedFromBindings() override;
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
