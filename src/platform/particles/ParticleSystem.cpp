// Particle simulation. Each late-systems step moves live particles (with one
// line cast per particle step when collision is on), then emits, then tells
// the system's own object about the objects hit in that step. Particles draw
// through the renderer's world drawer; headless runs simulate the same.
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

namespace eng {

namespace {

// Steps the particle systems of one engine in the late-systems pass and draws them as billboards.
// A system joins the list in Awake; LateSystems then calls Simulate, which ages particles, emits
// new ones and passes hits to the components of its own object. Motion takes one of two paths: a
// colliding system moves its particles at once, while the other kind logs gravity and time in
// steps_, and CatchUp replays that log when particles() is called, as Draw does. Both paths rely
// on one step count, firstStep_ + steps_.size(), which CatchUp compares with each particle's
// stepsApplied.
class ParticlesModule : public EngineModule {
 public:
  explicit ParticlesModule(Engine& engine) : EngineModule(engine) {
    drawer_ = Renderer::AddWorldDrawer([this](WorldDraw& draw) { Draw(draw); });
  }
  // The drawer captured `this`, so it has to be gone from the renderer before the module is.
  ~ParticlesModule() override { Renderer::RemoveWorldDrawer(drawer_); }

  void Add(ParticleSystem& p) { systems_.emplace_back(&p); }

  void LateSystems(float dt) override {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& p) { return !p; });
    // A reused copy: a system's update may add or remove systems.
    walk_.assign(systems_.begin(), systems_.end());
    for (const Ref<ParticleSystem>& p : walk_) {
      ParticleSystem* ps = p.get();
      // Checked again although the list was just pruned: an earlier system's update can destroy
      // one that is still ahead in the copy.
      if (!ps || !ps->isLive()) continue;
      engine().SafeCall(*ps, "particle update", [&] { ps->Simulate(dt); });
    }
  }

 private:
  std::vector<Ref<ParticleSystem>> walk_;
  void Draw(WorldDraw& draw) const {
    for (const Ref<ParticleSystem>& p : systems_) {
      const ParticleSystem* ps = p.get();
      if (!ps || !ps->isLive()) continue;
      const Transform& t = ps->transform();
      for (const Particle& q : ps->particles()) {
        // Local particles go through the transform of this moment and so move with the object;
        // world-space ones stay where they flew.
        const Vector3 head = ps->worldSpace ? q.position : t.TransformPoint(q.position);
        // A size of zero must leave here, since the dot spacing below divides by it.
        if (ps->stretch <= 0 || q.size <= 0) {
          draw.Billboard(head, q.size, q.color);
          continue;
        }
        // A streak of overlapping soft dots, fading toward the tail; no
        // special primitive needed, and it stays one batch with the rest.
        const Vector3 back = (ps->worldSpace ? q.velocity : t.TransformDirection(q.velocity)) * -ps->stretch;
        const float length = back.magnitude();
        // Dots sit 0.4 of a size apart: size 0.5 and length 1.1 give 1.1 / 0.2 = 5.5, so 5 gaps
        // and 6 billboards. The lower bound of 1 keeps the division for f valid; past 40 the gaps
        // widen instead.
        const int dots = Mathf::Clamp(static_cast<int>(length / (q.size * 0.4f)), 1, 40);
        for (int k = 0; k <= dots; ++k) {
          const float f = static_cast<float>(k) / static_cast<float>(dots);
          Color c = q.color;
          c.a *= 1.0f - 0.85f * f;
          draw.Billboard(head + back * f, q.size * (1.0f - 0.4f * f), c);
        }
      }
    }
  }

  std::vector<Ref<ParticleSystem>> systems_;
  int drawer_ = -1;
};

// Steps of motion a system keeps before applying them anyway.
constexpr size_t kStepRoom = 512;

// Draws from the engine's shared generator, so adding or reordering calls shifts the random
// numbers that later users get. Needs lo <= hi.
float Uniform(Engine& e, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(e.random());
}

// Needs a unit normal. For v = (1, -2, 0) and n = (0, 1, 0) the dot product is -2, so the result
// is (1, 2, 0).
Vector3 Mirror(const Vector3& v, const Vector3& n) { return v - n * (2.0f * Vector3::Dot(v, n)); }

}  // namespace

ENG_COMPONENT(ParticleSystem, 0);

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Reflect(ClassBuilder<ParticleSystem>& b) {
  b.Field("duration", &ParticleSystem::duration);
  b.Field("looping", &ParticleSystem::looping);
  b.Field("playOnAwake", &ParticleSystem::playOnAwake);
  b.Field("startLifetime", &ParticleSystem::startLifetime);
  b.Field("startSpeed", &ParticleSystem::startSpeed);
  b.Field("startSize", &ParticleSystem::startSize);
  b.Field("startColor", &ParticleSystem::startColor);
  b.Field("endColor", &ParticleSystem::endColor);
  b.Field("endSize", &ParticleSystem::endSize, "< 0 keeps startSize");
  b.Field("gravityModifier", &ParticleSystem::gravityModifier);
  b.Field("emissionRate", &ParticleSystem::emissionRate);
  b.Field("shape", &ParticleSystem::shape, "0 point, 1 cone, 2 sphere");
  b.Field("shapeAngle", &ParticleSystem::shapeAngle);
  b.Field("shapeRadius", &ParticleSystem::shapeRadius);
  b.Field("maxParticles", &ParticleSystem::maxParticles);
  b.Field("burstCount", &ParticleSystem::burstCount);
  b.Field("collision", &ParticleSystem::collision);
  b.Field("collidesWith", &ParticleSystem::collidesWith);
  b.Field("lifetimeLoss", &ParticleSystem::lifetimeLoss);
  b.Field("bounce", &ParticleSystem::bounce);
  b.Field("worldSpace", &ParticleSystem::worldSpace);
  b.Field("destroyOnFinish", &ParticleSystem::destroyOnFinish);
  b.Field("stretch", &ParticleSystem::stretch);
  b.Op("Play", &ParticleSystem::Play);
  b.Op("Stop", &ParticleSystem::Stop);
  b.Op("Clear", &ParticleSystem::Clear);
  b.Op("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::Awake() { gameObject().engine().Module<ParticlesModule>().Add(*this); }

void ParticleSystem::OnEnable() {
  // startedOnce_ limits this to the first enable: a system that has played and stopped does not
  // restart when its object is switched on again.
  if (playOnAwake && !startedOnce_) Play();
}

void ParticleSystem::OnDestroy() {}

void ParticleSystem::Play() {
  startedOnce_ = true;
  finishedReported_ = false;
  // Playing again while already playing keeps the clock, the accumulator and any queued burst; a
  // restart needs Stop first. The burst is only queued below and leaves in the next step.
  if (playing_) return;
  playing_ = true;
  playTime_ = 0;
  emitAccumulator_ = 0;
  pendingBurst_ = burstCount;
}

void ParticleSystem::Stop() {
  playing_ = false;
  // A burst queued by Play is lost if Stop comes before the next step.
  pendingBurst_ = 0;
}

// Logged steps may remain, which does no harm: later particles are stamped with the current step
// number and skip them.
void ParticleSystem::Clear() { particles_.clear(); }

// Works on a stopped system too, and re-arms the finish check since there may be particles to wait
// for again.
void ParticleSystem::Emit(int count) {
  finishedReported_ = false;
  for (int i = 0; i < count; ++i) SpawnOne();
}

// Holds hits only until the next Simulate clears them; `out` is a copy and is emptied even when
// `other` was not hit.
int ParticleSystem::GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  auto it = hits_.find(&other);
  if (it == hits_.end()) return 0;
  out = it->second;
  return static_cast<int>(out.size());
}

Vector3 ParticleSystem::ToWorld(const Vector3& p) const { return worldSpace ? p : transform().TransformPoint(p); }

Vector3 ParticleSystem::ToWorldDirection(const Vector3& d) const {
  return worldSpace ? d : transform().TransformDirection(d);
}

void ParticleSystem::SpawnOne() {
  // At the cap the particle is dropped, not postponed, and emitted_ does not count it.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Engine& e = gameObject().engine();
  Vector3 dir = Vector3::forward();
  Vector3 offset;
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Cone: {
      // Uniform over the spherical cap of half-angle shapeAngle around +z.
      const float maxAngle = Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad;
      // Equal steps of the cosine cover equal areas of the cap; drawing the angle itself would
      // crowd particles around the axis.
      const float cosTheta = Uniform(e, std::cos(maxAngle), 1.0f);
      const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
      const float phi = Uniform(e, 0.0f, 2.0f * Mathf::PI);
      dir = Vector3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
      if (shapeRadius > 0) {
        // The square root spreads starts evenly over the disc: a draw of 0.25 gives half the
        // radius, and that inner disc is a quarter of the area. Sharing phi with the direction
        // makes particles start on the side they fly toward.
        const float r = shapeRadius * std::sqrt(Uniform(e, 0.0f, 1.0f));
        offset = Vector3(r * std::cos(phi), r * std::sin(phi), 0);
      }
      break;
    }
    case ParticleShape::Sphere: {
      const float z = Uniform(e, -1.0f, 1.0f);
      const float phi = Uniform(e, 0.0f, 2.0f * Mathf::PI);
      const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      dir = Vector3(s * std::cos(phi), s * std::sin(phi), z);
      // The cube root does the same for a volume: a draw of 0.125 gives half the radius. The
      // offset lies along dir, so particles fly straight outward.
      offset = dir * (shapeRadius * std::cbrt(Uniform(e, 0.0f, 1.0f)));
      break;
    }
  }
  Particle p;
  const Transform& t = transform();
  if (worldSpace) {
    p.position = t.TransformPoint(offset);
    p.velocity = t.TransformDirection(dir) * startSpeed;
  } else {
    p.position = offset;
    p.velocity = dir * startSpeed;
  }
  // Keeps age / lifetime from dividing by zero.
  p.lifetime = std::max(startLifetime, 1e-4f);
  p.size = startSize;
  p.color = startColor;
  // Marks the steps already logged as applied, so the particle is not moved by time before its
  // birth. With firstStep_ 100 and 3 logged steps the stamp is 103.
  p.stepsApplied = firstStep_ + steps_.size();
  particles_.push_back(p);
  ++emitted_;
}

void ParticleSystem::Simulate(float dt) {
  // Cleared before the dt test, so a step without time reports no old hits.
  for (auto& [obj, list] : hits_) list.clear();
  hits_.clear();
  hitOrder_.clear();
  if (dt <= 0) return;
  // A stopped system with nothing in flight has nothing to move or emit:
  // most of a level's effects sit like this, so they skip the frame's work.
  if (particles_.empty() && !playing_) {
    // Stop or Clear may have emptied the system between steps, and no later stage of this step
    // would notice.
    FinishIfDone();
    return;
  }

  Vector3 gravity = Physics::gravity() * gravityModifier;
  // Local velocities need gravity in the same space.
  if (!worldSpace) gravity = transform().InverseTransformDirection(gravity);
  const float finalSize = endSize < 0 ? startSize : endSize;

  if (!collision) {
    if (steps_.capacity() < kStepRoom) steps_.reserve(kStepRoom);
    steps_.push_back({gravity, dt});
    // Kept with the step so that a later CatchUp shows the values of that step, not fields changed
    // since.
    stepStartColor_ = startColor;
    stepEndColor_ = endColor;
    stepStartSize_ = startSize;
    stepFinalSize_ = finalSize;
    // Ages and deaths are settled now even though motion waits; survivors move down in place and
    // keep their order.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
      Particle& p = particles_[i];
      p.age += dt;
      if (p.age >= p.lifetime) continue;
      if (keep != i) particles_[keep] = p;
      ++keep;
    }
    particles_.resize(keep);
    DropAppliedSteps();
  } else {
    // Hits need the true positions now.
    CatchUp();
    // The log is empty here and each stamp equals firstStep_, so moving particles directly leaves
    // the step count valid.
    SimulateColliding(dt, gravity, finalSize);
  }
  // Emission comes after motion, so new particles do not age or move in the step that creates
  // them.
  EmitAndReport(dt);
}

// Refers to the live vector: a later step, Emit or Clear changes it under the caller.
const std::vector<Particle>& ParticleSystem::particles() const {
  CatchUp();
  return particles_;
}

void ParticleSystem::CatchUp() const {
  const std::uint64_t now = firstStep_ + steps_.size();
  for (Particle& p : particles_) {
    if (p.stepsApplied == now) continue;
    for (std::uint64_t k = p.stepsApplied; k < now; ++k) {
      // With firstStep_ 10, four logged steps and a stamp of 12, entries 2 and 3 are applied.
      // Velocity changes before position, as in SimulateColliding, so both paths move alike.
      const Step& st = steps_[static_cast<size_t>(k - firstStep_)];
      p.velocity += st.gravity * st.dt;
      p.position = p.position + p.velocity * st.dt;
    }
    const float life = p.age / p.lifetime;
    p.color = Color::Lerp(stepStartColor_, stepEndColor_, life);
    p.size = Mathf::LerpUnclamped(stepStartSize_, stepFinalSize_, life);
    p.stepsApplied = now;
  }
  firstStep_ = now;
  steps_.clear();
}

void ParticleSystem::DropAppliedSteps() {
  if (particles_.empty()) {
    // The count goes on instead of restarting, so stamps stay comparable.
    firstStep_ += steps_.size();
    steps_.clear();
    return;
  }
  // The log has a fixed room, taken once: frames allocate nothing, and a
  // long-lived particle nobody reads is caught up rather than kept waiting.
  if (steps_.size() < kStepRoom) return;
  std::uint64_t oldest = firstStep_ + steps_.size();
  for (const Particle& p : particles_) oldest = std::min(oldest, p.stepsApplied);
  const auto drop = static_cast<std::ptrdiff_t>(oldest - firstStep_);
  steps_.erase(steps_.begin(), steps_.begin() + drop);
  firstStep_ = oldest;
  // If 512 steps are logged from 0 and the lowest stamp is 300, 212 remain and nothing more is
  // done. With a lowest stamp of 100, 412 would remain, so the particles are caught up and the log
  // empties.
  if (steps_.size() > kStepRoom / 2) CatchUp();
}

void ParticleSystem::SimulateColliding(float dt, const Vector3& gravity, float finalSize) {
  size_t keep = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    Vector3 next = p.position + p.velocity * dt;
    const Vector3 from = ToWorld(p.position), to = ToWorld(next);
    RaycastHit hit;
    // A particle that did not move has no segment to cast.
    if ((to - from).sqrMagnitude() > 0 && Physics::Linecast(from, to, hit, collidesWith)) {
      GameObject* other = hit.gameObject();
      if (other) {
        auto& list = hits_[other];
        // An empty list means the first hit on this object in the step, so it enters hitOrder_
        // once. The map is sorted by address and cannot give hit order.
        if (list.empty()) hitOrder_.push_back(other);
        list.push_back({hit.point, hit.normal, ToWorldDirection(p.velocity), other});
      }
      // Bounce off the surface, a hair in front of it so the next cast starts outside.
      Vector3 worldVel = Mirror(ToWorldDirection(p.velocity), hit.normal) * bounce;
      Vector3 worldPos = hit.point + hit.normal * 0.01f;
      p.velocity = worldSpace ? worldVel : transform().InverseTransformDirection(worldVel);
      // The travel left after the hit is given up for this step.
      next = worldSpace ? worldPos : transform().InverseTransformPoint(worldPos);
      // With lifetime 5, age 1 and a loss of 0.5 the age becomes 3; a loss of 1 makes it 5. The
      // test below allows for rounding in that sum, and the hit stays recorded even if the
      // particle dies.
      p.age += (p.lifetime - p.age) * Mathf::Clamp01(lifetimeLoss);
      if (p.age >= p.lifetime - 1e-6f) continue;
    }
    p.position = next;
    const float life = p.age / p.lifetime;
    p.color = Color::Lerp(startColor, endColor, life);
    p.size = Mathf::LerpUnclamped(startSize, finalSize, life);
    // keep never passes i, so no unread particle is overwritten.
    particles_[keep++] = p;
  }
  particles_.resize(keep);
}

void ParticleSystem::EmitAndReport(float dt) {
  if (playing_ && pendingBurst_ > 0) {
    Emit(pendingBurst_);
    pendingBurst_ = 0;
  }
  if (playing_) {
    float emitTime = dt;
    // Emits only for what is left of the duration: at 0.95 of 1 second, a step of 0.1 counts as
    // 0.05.
    if (!looping) emitTime = std::max(0.0f, std::min(dt, duration - playTime_));
    playTime_ += dt;
    emitAccumulator_ += emissionRate * emitTime;
    // The small allowance keeps float sums like 60 x (5/60) from falling just short of 5.
    const int count = static_cast<int>(std::floor(emitAccumulator_ + 1e-4f));
    if (count > 0) {
      // The fraction carries over: rate 10 and dt 0.25 give 2.5, so 2 now and 3 in the next step.
      emitAccumulator_ -= static_cast<float>(count);
      Emit(count);
    }
    if (!looping && playTime_ >= duration) playing_ = false;
  }

  if (!hitOrder_.empty()) {
    GameObject& self = gameObject();
    // Handlers run arbitrary code, so the walk uses its own copy of the order.
    const auto order = hitOrder_;
    for (GameObject* other : order) {
      Ref<GameObject> otherRef(other);
      // Indexed, with the size read anew each time, because a handler may add or remove
      // components. otherRef notices if one destroys the object that was hit.
      for (size_t i = 0; i < self.components().size(); ++i) {
        Component& c = *self.components()[i];
        if (!c.isLive() || !otherRef) continue;
        // Sent once per object hit, however many particles struck it; handlers get the single hits
        // from GetCollisionEvents.
        self.engine().SafeCall(c, "OnParticleCollision", [&] { c.OnParticleCollision(*other); });
      }
    }
  }

  FinishIfDone();
}

void ParticleSystem::FinishIfDone() {
  // startedOnce_ protects a system that has not played yet, and finishedReported_ keeps Destroy
  // from being called at each later step.
  if (destroyOnFinish && !playing_ && particles_.empty() && startedOnce_ && !finishedReported_) {
    finishedReported_ = true;
    gameObject().engine().Destroy(gameObject());
  }
}

}  // namespace eng
