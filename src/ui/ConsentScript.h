// The first-launch consent screen. Its dialog is the first child of its own
// object, so the scene decides the layout and the script only shows or skips
// it; acceptance is remembered in the store, a decline is not.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace eng {
template <class C> class ClassBuilder;
class GameObject;
}  // namespace eng

namespace game {

class ConsentScript : public eng::Component {
 public:
  int nextSceneIndex = 0;
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;
  eng::Ref<eng::GameObject> dialog;

  void Start() override;

  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

  static void Reflect(eng::ClassBuilder<ConsentScript>& b);
};

}  // namespace game
