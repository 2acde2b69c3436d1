// Bare Bullet reference world for the physics benchmark: the same bodies and
// ray casts as the layer's benchmark scene, with nothing of ours on top.
#include "platform/physics/BulletReference.h"

#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {
// The layer averages friction and bounciness; so does this world, so both
// settle alike.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) {
  // Bullet's default is the product, which turns two surfaces of 0.6 into 0.36; the average stays
  // 0.6.
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageBounce(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}
}  // namespace

// Member order matters: the world is built after the parts it points to and destroyed before them,
// and bodies are freed before their shapes.
struct BulletReference::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  ~Impl() {
    // Bodies are declared after the world and so die first; they must leave it while both still
    // exist.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }
};

// Layers of 10 by 10 boxes, 1.5 apart. Index 123 is layer 1, cell 23, which gives (-2.5, 2.5, -4).
Vector3 BulletReference::GridPosition(int i) {
  int layer = i / 100, cell = i % 100;
  return {static_cast<float>(cell % 10) * 1.5f - 7.0f, 1.0f + 1.5f * static_cast<float>(layer),
          static_cast<float>(cell / 10) * 1.5f - 7.0f};
}

BulletReference::BulletReference(int boxes, bool sleepless) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.world.setGravity(btVector3(0, -9.81f, 0));
  // These callbacks are Bullet globals: they apply to every Bullet world in the process and stay
  // set after this object is gone.
  gCalculateCombinedFrictionCallback = &Average;
  gCalculateCombinedRestitutionCallback = &AverageBounce;
  btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &m.groundShape);
  // Mass 0 makes the ground static. Its half height is 0.5, so this puts its top at y = 0.
  gi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
  m.ground = std::make_unique<btRigidBody>(gi);
  m.ground->setFriction(0.6f);
  m.world.addRigidBody(m.ground.get());
  for (int i = 0; i < boxes; ++i) {
    auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get(), inertia);
    Vector3 p = GridPosition(i);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    // Bullet lets a body sleep when its speed is below the threshold, and no speed is below zero.
    info.m_linearSleepingThreshold = sleepless ? 0.0f : 0.1f;
    info.m_angularSleepingThreshold = sleepless ? 0.0f : 0.1f;
    info.m_friction = 0.6f;
    auto body = std::make_unique<btRigidBody>(info);
    m.world.addRigidBody(body.get());
    // Moving the pointers does not move the objects, so the addresses Bullet holds stay valid.
    m.shapes.push_back(std::move(shape));
    m.bodies.push_back(std::move(body));
  }
}

BulletReference::~BulletReference() = default;

// With 0 substeps Bullet advances once by exactly dt, without splitting or interpolating.
void BulletReference::Step(float dt) { impl_->world.stepSimulation(dt, 0); }

int BulletReference::CastRays(int count) {
  int hits = 0;
  for (int i = 0; i < count; ++i) {
    // Aims at every second starting place, not at where boxes are now. Higher layers repeat the
    // same columns: ray 50 uses index 100 and falls where ray 0 did.
    Vector3 p = GridPosition(i * 2);
    btVector3 from(p.x, 20, p.z), to(p.x, -5, p.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    impl_->world.rayTest(from, to, cb);
    hits += cb.hasHit() ? 1 : 0;
  }
  return hits;
}

// The index is not checked; it must be from 0 to one less than the number of boxes.
Vector3 BulletReference::BoxPosition(int index) const {
  const btVector3& o = impl_->bodies[static_cast<size_t>(index)]->getWorldTransform().getOrigin();
  return {o.x(), o.y(), o.z()};
}

int BulletReference::AwakeCount() const {
  int n = 0;
  // The ground is not in bodies and so is not counted.
  for (const auto& b : impl_->bodies) n += b->isActive() ? 1 : 0;
  return n;
}

}  // namespace eng
