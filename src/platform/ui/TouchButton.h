// On-screen button feeding a named virtual button: pointer down holds it,
// pointer up releases it. A key bound to the same name (or a scripted hand)
// presses it like one more finger, only while the button is shown and within
// reach. Several holds count as one. Hiding the button while held releases
// it so nothing stays stuck down.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/InputBindings.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;

class TouchButton : public Component, public IPointerDownHandler, public IPointerUpHandler, public IRaycastTarget,
                    public IUIDrawable, public BoundControl {
 public:
  std::string buttonName;
  // Optional engine button ("Fire1", "Fire2") held along with buttonName, for
  // readers of the engine's own buttons.
  std::string engineButton;
  std::string label;
  Color color{1, 1, 1, 0.35f};
  Color pressedColor{1, 1, 1, 0.7f};
  Color backingColor{0, 0, 0, 0.4f};
  std::string sprite = "circle";

  bool held() const { return holds_ > 0; }
  // Back to released with no "released" edge (VirtualInput::ResetButton).
  void ResetButton();

  ~TouchButton() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void FeedFromBindings() override;
  bool IsRaycastTarget() const override { return true; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<TouchButton>& b);

 private:
  void Hold();
  void Unhold();

  int holds_ = 0;
  bool boundHeld_ = false;
};

}  // namespace eng
