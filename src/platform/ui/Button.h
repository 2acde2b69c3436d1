// A push button: a press and release over it calls its scene bindings
// (onClick) and code listeners, in that order, once; a press on a button that
// is not interactable calls only onLockedClick (say why it is locked). Draws
// nothing itself — it tints the Image on its own object while pressed or disabled.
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

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  bool interactable = true;
  std::vector<UIBinding> onClick;
  std::vector<UIBinding> onLockedClick;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // What a completed press does: nothing unless live and interactable.
  void Click();
  bool pressed() const { return pressed_ > 0; }
  // Multiplier for the object's Image colour this frame.
  Color currentTint() const;

  void Awake() override;
  void OnDisable() override { pressed_ = 0; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

  static void Reflect(ClassBuilder<Button>& b);

 private:
  std::vector<std::function<void()>> listeners_;
  int pressed_ = 0;
};

}  // namespace eng
