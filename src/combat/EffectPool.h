// The combat effects of a scene in one place: a muzzle flash and the three
// impacts (dust on ground, sparks on metal, a puff and a flash on characters).
// Each is one world-space particle system that is moved and told to emit a
// burst, so a firefight spawns no objects; a scene without a pool shows none.
#pragma once

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"

namespace game {

enum class Surface { Ground, Metal, Character };

class EffectPool : public eng::Component {
 public:
  static inline eng::Ref<EffectPool> instance;

  eng::Ref<eng::ParticleSystem> muzzleFlash;
  eng::Ref<eng::ParticleSystem> dust;
  eng::Ref<eng::ParticleSystem> sparks;
  eng::Ref<eng::ParticleSystem> blood;
  int flashCount = 8, dustCount = 10, sparkCount = 14, bloodCount = 8;

  void Awake() override;

  // A shot leaving `position` along `forward`.
  void Flash(const eng::Vector3& position, const eng::Vector3& forward);
  // A shot striking `hit` at `point` on a face with `normal`; characters also flash.
  void Impact(const eng::Vector3& point, const eng::Vector3& normal, eng::GameObject* hit);

  // What a shot meets: a character (anything carrying a HitFlash, or below
  // one, and enemies), metal (cars, containers, the player's vehicles, a
  // metal material), or else the ground.
  static Surface SurfaceOf(const eng::GameObject& hit);

  static void Reflect(eng::ClassBuilder<EffectPool>& b);

 private:
  static void Burst(eng::ParticleSystem& ps, const eng::Vector3& at, const eng::Vector3& along, int count);
};

}  // namespace game
