// Camera jitter. A zero-length frame (game paused) moves nothing and spends no
// shake time, so a shake never random-walks the camera behind a dialog.
#include "combat/ShakeObject.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace game {

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
  shakeAmount = shakePower;
  shakeTimer = shakeDuration;
}

void ShakeObject::Update() {
  if (shakeTimer < 0) return;
  const float dt = eng::Time::deltaTime();
  if (!(dt > 0)) return;
  const eng::Vector2 r = eng::Random::insideUnitCircle() * shakeAmount;
  const eng::Vector3 p = transform().position();
  transform().SetPosition({p.x + r.x, p.y + r.y, p.z});
  shakeTimer -= dt;
}

void ShakeObject::Reflect(eng::ClassBuilder<ShakeObject>& b) {
  b.Field("shakeTimer", &ShakeObject::shakeTimer)
      .Field("shakeAmount", &ShakeObject::shakeAmount);
}

ENG_COMPONENT(ShakeObject, 0);

}  // namespace game
