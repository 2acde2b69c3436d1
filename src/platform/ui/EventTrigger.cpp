// Pointer events of one element handed to components elsewhere. A target
// given as a plain object (no "|Class") is searched for its handler, since the
// reference then points at the object's first component.
#include "platform/ui/EventTrigger.h"

#include "platform/core/Engine.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(EventTrigger, 0);

void EventTrigger::Reflect(ClassBuilder<EventTrigger>& b) {
  b.Field("dragTargets", &EventTrigger::dragTargets);
  b.CustomField("onDrag", &EventTrigger::onDrag,
                [](EventTrigger& self, const std::string& json) { return ParseUIBindings(json, self.onDrag); });
}

void EventTrigger::Awake() { gameObject().engine().Module<UIModule>(); }

namespace {
template <class H, class F>
void Forward(EventTrigger& self, const std::vector<Ref<Component>>& targets, const char* call, F&& fn) {
  auto copy = targets;
  for (const auto& r : copy) {
    Component* c = r.get();
    if (!c) continue;
    std::vector<Ref<Component>> handlers;
    if (dynamic_cast<H*>(c)) {
      handlers.emplace_back(c);
    } else {
      for (const auto& other : c->gameObject().components())
        if (dynamic_cast<H*>(other.get()) && other.get() != &self) handlers.emplace_back(other.get());
    }
    for (auto& h : handlers)
      if (Component* hc = h.get()) self.gameObject().engine().SafeCall(*hc, call, [&] { fn(*dynamic_cast<H*>(hc)); });
  }
}
}  // namespace

void EventTrigger::OnDrag(const PointerEventData& e) {
  Forward<IDragHandler>(*this, dragTargets, "OnDrag", [&](IDragHandler& h) { h.OnDrag(e); });
  if (!onDrag.empty()) InvokeUIBindings(onDrag, gameObject(), "onDrag");
}

void EventTrigger::OnPointerDown(const PointerEventData& e) {
  Forward<IPointerDownHandler>(*this, dragTargets, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventTrigger::OnPointerUp(const PointerEventData& e) {
  Forward<IPointerUpHandler>(*this, dragTargets, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
}

}  // namespace eng
