// Rotor spin and blur. The engine-force ratio is used unclamped, as the rotor
// only shows it; the blur copy is made on first use so scene materials stay
// shared until a rotor actually fades.
#include "vehicles/HeliPropeller.h"

#include <memory>

#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "vehicles/HeliController.h"

namespace game {

namespace {
constexpr float kBlurOffset = 0.2f;
}

void HeliPropeller::Awake() {
  // The helicopter is the topmost object, except that stages live under
  // /Levels/LevelN, whose root does not fly: then it is the nearest ancestor
  // that does.
  for (eng::Transform* t = &transform(); t; t = t->parent()) {
    if (t->gameObject().GetComponent<HeliController>()) {
      _heli = t->gameObject();
      return;
    }
  }
  _heli = transform().root().gameObject();
}

void HeliPropeller::FixedUpdate() {
  const float dt = eng::Time::deltaTime();
  _heliEngineForceValue = _heli->GetComponent<HeliController>()->GetEngineForceValue();
  const float degrees = _heliEngineForceValue * bladeRoationSpeed * dt;
  eng::Transform& blades = HeliBlades->transform();
  if (RotorType == Type::MainRotor) blades.Rotate({0.0f, degrees, 0.0f}, eng::Space::Self);
  else blades.Rotate({degrees, 0.0f, 0.0f}, eng::Space::Self);

  if (!BladesBlur) return;
  eng::MeshRenderer& renderer = BladesBlur->GetComponent<eng::MeshRenderer>().Checked();
  if (!blurMaterial_ || renderer.sharedMaterial() != blurMaterial_) {
    eng::MaterialPtr shared = renderer.sharedMaterial();
    blurMaterial_ = shared ? std::make_shared<eng::Material>(*shared) : std::make_shared<eng::Material>();
    blurMaterial_->transparent = true;
    renderer.SetSharedMaterial(blurMaterial_);
  }
  blurMaterial_->color = eng::Color(1, 1, 1, _heliEngineForceValue - kBlurOffset);
}

void HeliPropeller::Reflect(eng::ClassBuilder<HeliPropeller>& b) {
  b.Field("RotorType", &HeliPropeller::RotorType)
      .Field("HeliBlades", &HeliPropeller::HeliBlades)
      .Field("BladesBlur", &HeliPropeller::BladesBlur)
      .Field("bladeRoationSpeed", &HeliPropeller::bladeRoationSpeed)
      .Field("_heliEngineForceValue", &HeliPropeller::_heliEngineForceValue)
      .Field("_heli", &HeliPropeller::_heli);
}

ENG_COMPONENT(HeliPropeller, 0);

}  // namespace game
