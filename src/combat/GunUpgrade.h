// A better gun lying in the level (the rifle in the depot): the on-foot
// character who walks into it hits harder from then on, for the rest of the
// mission, and carries a longer gun so the change is seen as well as felt.
// It sits on the pickup's own object ahead of the pickup's other components,
// which may put the object away in the same contact.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class Collider;
template <class C> class ClassBuilder;
}  // namespace eng

namespace game {

class GunUpgrade : public eng::Component {
 public:
  float damage = 12;                  // the gun's damage per hit once taken
  eng::Vector3 gunScale{1, 1.7f, 1.3f};  // multiplies the carried gun's scale (its length is local y)

  void OnTriggerEnter(eng::Collider& other) override;
  bool taken() const { return taken_; }

  static void Reflect(eng::ClassBuilder<GunUpgrade>& b);

 private:
  bool taken_ = false;
};

}  // namespace game
