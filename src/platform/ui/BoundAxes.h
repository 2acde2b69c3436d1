// Feeds named virtual axes from the keys and pad sticks bound to them, while
// the element it sits on is shown and within reach: the look stick of a pad
// turns the aim view only while the touch panel that stands for it is up.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/InputBindings.h"

namespace eng {

template <class C> class ClassBuilder;

class BoundAxes : public Component, public BoundControl {
 public:
  std::vector<std::string> axisNames;

  ~BoundAxes() override;
  void OnEnable() override;
  void OnDisable() override;
  void FeedFromBindings() override;

  static void Reflect(ClassBuilder<BoundAxes>& b);

 private:
  std::vector<float> fed_;  // what each axis was last given, to leave others' values alone
};

}  // namespace eng
