// Forwards pointer events over an interface element to components elsewhere:
// every drag goes to each dragTargets entry that is an IDragHandler, and to
// the onDrag operations (which read the event via PointerRouter::currentEvent()).
// Presses and releases are forwarded the same way to handlers of those.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIBinding.h"

namespace eng {

template <class C> class ClassBuilder;

class EventTrigger : public Component, public IDragHandler, public IPointerDownHandler, public IPointerUpHandler {
 public:
  std::vector<Ref<Component>> dragTargets;
  std::vector<UIBinding> onDrag;

  void Awake() override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  static void Reflect(ClassBuilder<EventTrigger>& b);
};

}  // namespace eng
