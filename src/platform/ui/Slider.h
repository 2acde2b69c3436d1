// A horizontal (or vertical) value bar between minValue and maxValue. The
// value is always kept clamped (and rounded when wholeNumbers), whoever sets
// it; the pointer may drag it when interactable. Draws its own track and fill
// unless fillRect/handleRect children are given, which it then lays out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIBinding.h"

namespace eng {

template <class C> class ClassBuilder;
class RectTransform;

class Slider : public Component, public IPointerDownHandler, public IDragHandler, public IRaycastTarget,
               public IUIDrawable {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  int direction = 0;  // 0 left to right, 1 bottom to top
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Color backgroundColor{0.25f, 0.25f, 0.25f, 0.8f};
  Color fillColor{0.3f, 0.7f, 1.0f, 1};
  // Called with the new value (float operations) whenever it changes.
  std::vector<UIBinding> onValueChanged;

  void SetValue(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

  void Awake() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool IsRaycastTarget() const override { return interactable; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<Slider>& b);

 private:
  float Clamped(float v) const;
  void SetFromPointer(const PointerEventData& e);
  void UpdateVisuals();
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace eng
