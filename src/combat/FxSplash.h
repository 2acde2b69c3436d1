// A flying visual effect: on its first contact it hides its body, stops its
// trail, plays a splash and removes itself two seconds later.
#pragma once

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace game {

class FxSplash : public eng::Component {
 public:
  eng::Ref<eng::ParticleSystem> Ps_Splash;
  eng::Ref<eng::ParticleSystem> Ps_Trail;
  eng::Ref<eng::MeshRenderer> mh;

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void DestroyFx();

  static void Reflect(eng::ClassBuilder<FxSplash>& b);

 private:
  eng::Ref<eng::Rigidbody> rb_;
};

}  // namespace game
