// Rotation in the object's own space, so a tilted prop spins about its own
// axis rather than the world's.
#include "scene/AutoRotate.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

using namespace eng;

void AutoRotate::Update() { transform().Rotate(speed * Time::deltaTime(), Space::Self); }

void AutoRotate::Reflect(ClassBuilder<AutoRotate>& b) { b.Field("speed", &AutoRotate::speed); }

ENG_COMPONENT(AutoRotate, 0);

}  // namespace game
