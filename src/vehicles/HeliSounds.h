// The helicopter's engine sound: volume and pitch follow the engine force,
// so the rotor note rises on take-off and dies away as the engine drains;
// silent while the helicopter waits to be boarded.
#pragma once

#include "platform/core/Engine.h"

namespace game {

class HeliSounds : public eng::Component {
 public:
  void Awake() override;
  void Update() override;

  float engineForceValue() const { return _heliEngineForceValue; }

  static void Reflect(eng::ClassBuilder<HeliSounds>& b);

 private:
  float _heliEngineForceValue = 0;
  eng::Ref<eng::GameObject> _heli;
  bool _boarded = false;  // once flown, the note follows the engine, winding down after landing
};

}  // namespace game
