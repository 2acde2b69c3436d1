// Flying effect. Each contact schedules its own removal; the first one to run
// removes the object and the rest are dropped with it.
#include "combat/FxSplash.h"

namespace game {

void FxSplash::Start() {
  rb_ = GetComponent<eng::Rigidbody>();
  mh = GetComponent<eng::MeshRenderer>();
}

void FxSplash::OnCollisionEnter(const eng::Collision& /*collision*/) {
  mh->SetEnabled(false);
  Ps_Trail->Stop();
  Ps_Splash->Play();
  Invoke("DestroyFx", 2.0f);
}

void FxSplash::DestroyFx() { eng::Destroy(gameObject()); }

void FxSplash::Reflect(eng::ClassBuilder<FxSplash>& b) {
  b.Field("Ps_Splash", &FxSplash::Ps_Splash)
      .Field("Ps_Trail", &FxSplash::Ps_Trail)
      .Field("mh", &FxSplash::mh)
      .Op("DestroyFx", &FxSplash::DestroyFx);
}

ENG_COMPONENT(FxSplash, 0);

}  // namespace game
