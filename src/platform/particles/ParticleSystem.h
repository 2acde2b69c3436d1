// A particle emitter: emission over time and in bursts, simple ballistic
// motion, colour and size over life, optional world collision through the
// physics queries with per-update reports to its own object. Simulated by the
// particles module in the frame's late-systems step; drawn as billboards.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

template <class C> class ClassBuilder;

struct ParticleCollisionEvent {
  Vector3 intersection;
  Vector3 normal;
  Vector3 velocity;  // of the particle when it hit
  GameObject* colliderObject = nullptr;
};

struct Particle {
  Vector3 position;  // world space, or local to the system when !worldSpace
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
  // The system's motion steps applied to position and velocity so far (see
  // ParticleSystem: motion is brought up to date when someone looks).
  std::uint64_t stepsApplied = 0;
};

enum class ParticleShape { Point = 0, Cone = 1, Sphere = 2 };

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  float duration = 5;
  bool looping = true, playOnAwake = true;
  float startLifetime = 5, startSpeed = 5, startSize = 1;
  Color startColor = Color::white();
  // Colour and size at the end of a particle's life, reached linearly.
  Color endColor = Color::white();
  float endSize = -1;  // < 0: keeps startSize
  float gravityModifier = 0, emissionRate = 10;
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;    // cone half-angle, degrees, around transform forward
  float shapeRadius = 0;    // emission radius (cone base, sphere)
  int maxParticles = 1000;
  int burstCount = 0;       // emitted at once each time the system starts playing
  bool collision = false;
  int collidesWith = ~(1 << 2);  // Physics::DefaultRaycastLayers
  // On a hit a particle loses this share of its remaining life (1 = dies)
  // and keeps `bounce` of its speed, reflected.
  float lifetimeLoss = 1;
  float bounce = 0.3f;
  bool worldSpace = true;
  // Removes the object once a non-looping system has stopped and its last
  // particle died (spawned one-shot effects clean up after themselves).
  bool destroyOnFinish = false;
  // > 0: each particle is drawn as a streak back along its motion, this many
  // seconds long (a bullet reads as a tracer, not a dot).
  float stretch = 0;

  void Play();
  void Stop();   // no new particles; live ones finish their lives
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Particles emitted since the system was made (shots fired, for a gun).
  long emittedCount() const { return emitted_; }
  // Brings the particles' motion up to date first.
  const std::vector<Particle>& particles() const;
  // This update's collision events against `other`; returns their number.
  int GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const;

  // One simulation step (the module calls this).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  static void Reflect(ClassBuilder<ParticleSystem>& b);

 private:
  // Destroys the object once a destroy-on-finish system has stopped and emptied.
  void FinishIfDone();
  void SpawnOne();
  Vector3 ToWorld(const Vector3& p) const;
  Vector3 ToWorldDirection(const Vector3& d) const;

  // Position, velocity, colour and size are read only through particles()
  // (drawing, mostly): a system that does not collide records each step's
  // gravity and time and applies them, in the same order, when someone
  // looks. Headless runs, where nothing looks, skip that work; ages, deaths
  // and emission still happen every step.
  struct Step {
    Vector3 gravity;
    float dt;
  };
  void CatchUp() const;
  void SimulateColliding(float dt, const Vector3& gravity, float finalSize);
  // Emission and collision messages of a step, after the particles moved.
  void EmitAndReport(float dt);
  // Forgets the steps every particle has had applied.
  void DropAppliedSteps();
  mutable std::vector<Particle> particles_;
  mutable std::vector<Step> steps_;
  mutable std::uint64_t firstStep_ = 0;  // number of the step steps_[0] holds
  // Colour and size ends of the latest step, which set what particles show.
  Color stepStartColor_, stepEndColor_;
  float stepStartSize_ = 1, stepFinalSize_ = 1;
  // Hits of the latest update per object, in hit order; objects in first-hit order.
  std::vector<GameObject*> hitOrder_;
  std::map<GameObject*, std::vector<ParticleCollisionEvent>> hits_;
  bool playing_ = false;
  bool startedOnce_ = false;
  bool finishedReported_ = false;
  float playTime_ = 0;
  float emitAccumulator_ = 0;
  int pendingBurst_ = 0;
  long emitted_ = 0;
};

}  // namespace eng
