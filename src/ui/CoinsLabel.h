// The player's coins on the mission screen, in the form the level selection
// uses ("$ : " and the stored amount). Read from the store every frame, so a
// reward or a purchase during the mission shows at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class CoinsLabel : public eng::Component {
 public:
  eng::Ref<eng::Text> label;
  std::string prefix = "$ : ";

  void Update() override;

  static void Reflect(eng::ClassBuilder<CoinsLabel>& b);

 private:
  // What was last written, so a frame with the same balance builds no text.
  std::uint64_t shownLabel_ = 0;  // instance id of the label written to; ids start at 1
  long long shownCoins_ = 0;
  std::string shownPrefix_, shownText_;
};

}  // namespace game
