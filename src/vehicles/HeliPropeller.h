// One rotor of the helicopter: spins its blades in step with the engine
// force and fades a blur disc in as they speed up. The main rotor turns about
// its local up axis, the tail rotor about its local right axis.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

namespace game {

class HeliPropeller : public eng::Component {
 public:
  enum class Type { MainRotor = 0, TailRotor = 1 };

  Type RotorType = Type::MainRotor;
  eng::Ref<eng::GameObject> HeliBlades;
  eng::Ref<eng::GameObject> BladesBlur;
  float bladeRoationSpeed = 600.0f;

  void Awake() override;
  void FixedUpdate() override;

  float engineForceValue() const { return _heliEngineForceValue; }

  static void Reflect(eng::ClassBuilder<HeliPropeller>& b);

 private:
  float _heliEngineForceValue = 0;
  eng::Ref<eng::GameObject> _heli;
  // The blur disc's own copy of its material, so fading one rotor never
  // fades every object sharing that material.
  eng::MaterialPtr blurMaterial_;
};

}  // namespace game
