// Turning about the line through the object's own position keeps an
// off-centre pivot in place while the blades go round.
#include "scene/spin.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

using namespace eng;

void spin::Update() {
  Transform& t = transform();
  t.RotateAround(t.position(), t.forward(), -360.0f * Time::deltaTime());
}

void spin::Reflect(ClassBuilder<spin>&) {}

ENG_COMPONENT(spin, 0);

}  // namespace game
