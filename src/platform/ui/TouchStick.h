// On-screen movement stick: a press inside its area grabs the knob, dragging
// moves it up to movementRange canvas units from the centre and feeds the two
// virtual axes (-1..1, up and right positive); letting go recentres it and
// sets both axes back to 0. Usable with a finger or the mouse alike; keys and
// pad sticks bound to its axis names push it too, while it is shown and a
// finger is not on it.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/InputBindings.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;
class RectTransform;

class TouchStick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler,
                   public IRaycastTarget, public IUIDrawable, public BoundControl {
 public:
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  float movementRange = 100;  // canvas units
  bool useX = true, useY = true;
  Ref<RectTransform> knob;    // optional child moved with the stick
  Color baseColor{1, 1, 1, 0.25f};
  Color backingColor{0, 0, 0, 0.4f};  // under the face, so the edge shows on pale ground
  Color knobColor{1, 1, 1, 0.6f};

  Vector2 value() const { return value_; }
  void Release();

  ~TouchStick() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FeedFromBindings() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  bool IsRaycastTarget() const override { return true; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<TouchStick>& b);

 private:
  void Feed(Vector2 canvasPos);
  void Show(Vector2 value);
  int pointer_ = -99;
  Vector2 value_{0, 0};
  Vector2 bound_{0, 0};  // what bound keys and sticks pushed it to last
};

}  // namespace eng
