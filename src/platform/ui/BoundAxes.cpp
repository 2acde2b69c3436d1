// Writes an axis only when its bound value changed, so an axis some other
// control feeds is left alone while nothing bound to it is pushed.
#include "platform/ui/BoundAxes.h"

#include "platform/core/Engine.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(BoundAxes, 0);

void BoundAxes::Reflect(ClassBuilder<BoundAxes>& b) { b.Field("axisNames", &BoundAxes::axisNames); }

BoundAxes::~BoundAxes() { BoundControl::Remove(this); }

void BoundAxes::OnEnable() {
  gameObject().engine().Module<UIModule>();
  BoundControl::Add(this);
}

void BoundAxes::OnDisable() {
  BoundControl::Remove(this);
  for (size_t i = 0; i < fed_.size() && i < axisNames.size(); ++i)
    if (fed_[i] != 0) VirtualInput::SetAxis(axisNames[i], 0);
  fed_.clear();
}

void BoundAxes::FeedFromBindings() {
  fed_.resize(axisNames.size(), 0.0f);
  std::vector<float> want(axisNames.size(), 0.0f);
  bool any = false;
  for (size_t i = 0; i < axisNames.size(); ++i) {
    want[i] = InputBindings::Axis(axisNames[i]);
    any = any || want[i] != 0;
  }
  if (any && !PointerRouter::Reaches(gameObject())) want.assign(want.size(), 0.0f);
  for (size_t i = 0; i < axisNames.size(); ++i) {
    if (want[i] == fed_[i]) continue;
    fed_[i] = want[i];
    VirtualInput::SetAxis(axisNames[i], want[i]);
  }
}

}  // namespace eng
