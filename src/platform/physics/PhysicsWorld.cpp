// The physics module on Bullet. Every registered collider and body has a
// record here; records are resolved into Bullet objects lazily (one rigid
// body per Rigidbody with its solid colliders as one shape, an own object for
// static colliders and triggers), so components may wake in any order.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace eng {

namespace {

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Broadphase groups. Pairs that can never matter (static with static,
// kinematic with static solids) are never formed; a query group is in every
// mask so ray and overlap tests see everything.
enum Group : int { kDynamic = 1, kStatic = 2, kKinematic = 4, kStaticTrigger = 8, kBodyTrigger = 16, kQuery = 32 };
constexpr int kAllGroups = 63;
int MaskOf(int group) {
  switch (group) {
    case kDynamic: return kAllGroups;
    case kStatic: return kDynamic | kBodyTrigger | kQuery;
    case kKinematic: return kDynamic | kStaticTrigger | kBodyTrigger | kQuery;
    case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger | kQuery;
    case kBodyTrigger: return kAllGroups;
    default: return kQuery;
  }
}

// Tags in btCollisionObject::userIndex saying what the user pointer is.
constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;

// A big finite stand-in for an endless ray.
constexpr float kLongestRay = 100000.0f;

// Friction and bounciness of two touching colliders are averaged, which keeps
// the values a scene sets readable (0.6 against 0.6 stays 0.6).
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Snapshot of the fields that shape a collider; a change rebuilds its shape.
struct ShapeKey {
  std::array<float, 8> v{};
  const void* mesh = nullptr;
  std::uint64_t meshVersion = 0;
  size_t samples = 0;
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey KeyOf(const Collider& c) {
  ShapeKey k;
  k.v[0] = c.center.x;
  k.v[1] = c.center.y;
  k.v[2] = c.center.z;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      k.v[3] = b.size.x;
      k.v[4] = b.size.y;
      k.v[5] = b.size.z;
      break;
    }
    case Collider::Kind::Sphere: k.v[3] = static_cast<const SphereCollider&>(c).radius; break;
    case Collider::Kind::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      k.v[3] = cc.radius;
      k.v[4] = cc.height;
      k.v[5] = static_cast<float>(cc.direction);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      k.mesh = m.sharedMesh.get();
      k.meshVersion = m.sharedMesh ? m.sharedMesh->version() : 0;
      k.v[3] = m.convex ? 1.0f : 0.0f;
      break;
    }
    case Collider::Kind::Terrain: {
      auto& t = static_cast<const TerrainCollider&>(c);
      k.v[3] = t.width;
      k.v[4] = t.depth;
      k.v[5] = static_cast<float>(t.columns);
      k.v[6] = static_cast<float>(t.rows);
      k.samples = t.heights.size();
      break;
    }
  }
  return k;
}

// KeyOf(c) == k without building a key, for the per-step looks: k is
// empty or was taken from this same collider, whose kind never changes, so
// the slots its kind leaves empty are empty on both sides.
bool SameKey(const Collider& c, const ShapeKey& k) {
  if (!(c.center.x == k.v[0] && c.center.y == k.v[1] && c.center.z == k.v[2])) return false;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return b.size.x == k.v[3] && b.size.y == k.v[4] && b.size.z == k.v[5];
    }
    case Collider::Kind::Sphere: return static_cast<const SphereCollider&>(c).radius == k.v[3];
    case Collider::Kind::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      return cc.radius == k.v[3] && cc.height == k.v[4] && static_cast<float>(cc.direction) == k.v[5];
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      return m.sharedMesh.get() == k.mesh && (m.sharedMesh ? m.sharedMesh->version() : 0) == k.meshVersion &&
             (m.convex ? 1.0f : 0.0f) == k.v[3];
    }
    case Collider::Kind::Terrain: {
      auto& t = static_cast<const TerrainCollider&>(c);
      return t.width == k.v[3] && t.depth == k.v[4] && static_cast<float>(t.columns) == k.v[5] &&
             static_cast<float>(t.rows) == k.v[6] && t.heights.size() == k.samples;
    }
  }
  return KeyOf(c) == k;
}

}  // namespace

struct BodyRec;

// Records are read on every step and every hit: what those reads need
// comes first, on as few cache lines as it fits.
struct alignas(64) ColRec {
  std::uint64_t id = 0;
  Collider* col = nullptr;
  Transform* tf = nullptr;   // the collider's transform, held for the per-step checks
  GameObject* go = nullptr;  // its object, whose layer queries test
  BodyRec* owner = nullptr;  // the body it moves with
  std::uint64_t stamp = 0;
  bool trigger = false;      // as placed
  bool placed = false;
  bool builtConvex = false;
  ShapeKey key;
  Vector3 scale{1, 1, 1};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::vector<float> heights;
  Vector3 shapeOffset;  // shape centre in the collider's local space (terrains)
  std::unique_ptr<btCollisionObject> object;  // static collider or trigger
  btTransform local = btTransform::getIdentity();  // relative to the owner's body frame
};

// Besides the Bullet body, the values last handed to it, so unchanged ones
// are not set again.
struct alignas(64) BodyRec {
  // Line 1: all a step reads of an awake body after the step, and most of
  // what it reads before; the later lines are read only before the step.
  bool listed = false;  // in the module's list of bodies visited each step
  bool shapeDirty = true;
  bool kinematic = false;
  bool direct = false;        // the single child's shape is the body's shape
  bool hasFollowers = false;  // followers is not empty
  bool firstOnBody = false;   // the first child is on the body's own transform
  bool inWorld = false;
  bool moved = false;         // kinematic MovePosition this step
  bool contact = false;       // touched something solid this step
  bool activeBefore = true;   // simulated when this step began
  bool made = false;          // the Bullet body is built in bodySpace
  std::int8_t gravityOn = -1;
  std::uint16_t childCount = 0;  // children.size(), or its most that fits
  Rigidbody* rb = nullptr;
  Transform* tf = nullptr;
  // The body's transform stamp last seen; also the first child's when
  // firstOnBody, which then keeps no stamp of its own up to date.
  std::uint64_t stamp = 0;
  ColRec* first = nullptr;    // children[0], or null: read on every hit and contact
  std::uint64_t changed = 0;  // last step in which it was rebuilt or placed by code
  int constraints = -1;
  float mass = -1;
  // Line 2: what the step's forces leave behind, for free flight and contact calls.
  btVector3 startVel{0, 0, 0};  // before this step's forces
  btVector3 preVel{0, 0, 0}, preAngVel{0, 0, 0}, preOrigin{0, 0, 0};
  // Then the rest of the values last handed to Bullet, and the cold part.
  float sleepThreshold = -1;
  Vector3 com;
  int wheels = 0;
  std::uint64_t id = 0;
  std::vector<ColRec*> children;   // solid colliders, compound child order
  std::vector<ColRec*> followers;  // triggers riding along
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  // The Bullet body lives in the record, at a fixed place, so reaching it
  // costs no read, and a per-step visit reads one run of memory for both.
  alignas(btRigidBody) unsigned char bodySpace[sizeof(btRigidBody)];

  BodyRec() = default;
  BodyRec(const BodyRec&) = delete;
  BodyRec& operator=(const BodyRec&) = delete;
  ~BodyRec() {
    if (made) Body()->~btRigidBody();
  }
  void MakeBody(const btRigidBody::btRigidBodyConstructionInfo& info) {
    new (bodySpace) btRigidBody(info);
    made = true;
  }
  btRigidBody* Body() const {
    return std::launder(reinterpret_cast<btRigidBody*>(const_cast<unsigned char*>(bodySpace)));
  }

  // Brings the mirrors of children and followers (read on the first line) up to date.
  void Counted() {
    first = children.empty() ? nullptr : children[0];
    childCount = static_cast<std::uint16_t>(std::min<size_t>(children.size(), 0xffff));
    hasFollowers = !followers.empty();
    firstOnBody = first && first->tf == tf;
  }
  // children.size() and children[i] through the mirrors, so the common body
  // of one collider never reads the vector's own storage.
  size_t ChildCount() const { return childCount < 0xffff ? childCount : children.size(); }
  ColRec& Child(size_t i) const { return i == 0 ? *first : *children[i]; }
  // The transform stamp last seen for children[i].
  std::uint64_t ChildStamp(size_t i, const ColRec& c) const { return i == 0 && firstOnBody ? stamp : c.stamp; }
};

// Records are handed out of chunks in registration order, so the per-step
// walks over them read memory front to back rather than hopping over the
// heap between the components they were created among.
template <class T>
class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  // Every record taken is given back before the pool goes.
  T* Take() {
    if (free_.empty()) {
      chunks_.push_back(std::make_unique<Slot[]>(kChunk));
      for (size_t i = kChunk; i-- > 0;) free_.push_back(reinterpret_cast<T*>(chunks_.back()[i].bytes));
    }
    T* p = free_.back();
    free_.pop_back();
    return new (p) T();
  }
  void Give(T* p) {
    p->~T();
    free_.push_back(p);
  }

 private:
  static constexpr size_t kChunk = 64;
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::vector<T*> free_;
};

// A pair of colliders touching after the last step. Pairs keep the order in
// which they were first found, so exits go out in an order that repeats.
struct PairRec {
  std::uint64_t key;
  ColRec* a;
  ColRec* b;
  bool trigger;
  std::uint64_t seen;  // last step whose manifolds showed it
  // The Bullet objects a and b were on when last seen, whose tags say
  // whether the step left them alone; null once such an object is gone.
  const btCollisionObject* oa;
  const btCollisionObject* ob;
};

// Bullet's world, opened up only to walk the moving bodies it holds, a
// tight array it keeps anyway: after a step that finds the sleepers an
// awake neighbour woke, without a visit to every record of ours.
class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  template <class F>
  void ForEachActive(F&& f) const {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (btRigidBody* b = m_nonStaticRigidBodies[i]; b->isActive()) f(*b);
  }
};

// The tag in btCollisionObject::userIndex2 for "not left alone": an object
// takes part in a step's contacts when its tag is that step's number;
// kAlwaysLive marks objects (triggers riding on bodies) that always do.
constexpr int kAlwaysLive = -1;
// Bits in a body's btCollisionObject::userIndex3, read where the record
// itself would cost a cache line: listed, and built as a compound.
constexpr int kListedBit = 1;
constexpr int kCompoundBit = 2;
int StepTag(std::uint64_t step) { return static_cast<int>(step & 0x7fffffffu); }

// Pair key to its place in the list of touching pairs: open addressing in
// one flat array, looked up for every touch of every step.
class PairTable {
 public:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::uint32_t Find(std::uint64_t key) const {
    if (slots_.empty()) return kNone;
    for (size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].at;
      if (slots_[i].key == 0) return kNone;
    }
  }
  // Keys are never 0 (collider ids start at 1) nor all ones, and never
  // inserted while present.
  void Insert(std::uint64_t key, std::uint32_t at) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Hash(key) & mask_;
    while (slots_[i].key != 0 && slots_[i].key != kGone) i = (i + 1) & mask_;
    if (slots_[i].key == 0) ++used_;
    slots_[i] = {key, at};
  }
  // Leaves a marker that lookups step over; Clear and Grow drop them.
  void Erase(std::uint64_t key) {
    if (slots_.empty()) return;
    for (size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i].key == key) {
        slots_[i].key = kGone;
        return;
      }
      if (slots_[i].key == 0) return;
    }
  }
  void Clear(size_t expected) {
    size_t n = 16;
    while (n < expected * 2 + 2) n *= 2;
    if (slots_.size() < n) slots_.resize(n);
    std::fill(slots_.begin(), slots_.end(), Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t at = 0;
  };
  static constexpr std::uint64_t kGone = ~0ull;
  static size_t Hash(std::uint64_t k) { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 29); }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    size_t live = 0;
    for (const Slot& s : old) live += s.key != 0 && s.key != kGone ? 1 : 0;
    // Markers alone can fill the table: then it is rebuilt at its size.
    size_t n = std::max<size_t>(16, old.size());
    while ((live + 1) * 4 > n) n *= 2;
    slots_.assign(n, Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& s : old)
      if (s.key != 0 && s.key != kGone) Insert(s.key, s.at);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair
// algorithms, every entry written up front: 4 MB of fresh memory on the
// first collider. A level keeps a few dozen pairs in contact; past the pool
// Bullet takes entries from the heap, so a busier world only allocates more.
static btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorld::Impl {
  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bodies visited by the per-step work, in registration order: the ones
  // simulated in the last step, kinematic ones, and ones touched by code
  // since. A body left asleep is dropped and costs nothing per step until
  // something wakes, moves or changes it.
  std::vector<BodyRec*> live;
  bool liveUnsorted = false;
  float listedDt = 0;  // the step length the dropped bodies' notes were made for
  // Colliders with a Bullet object of their own (static ones, triggers
  // riding on bodies), in registration order; rebuilt when one is placed
  // or taken out.
  std::vector<ColRec*> owned;
  bool ownedDirty = true;
  void RefreshOwned() {
    if (!ownedDirty) return;
    ownedDirty = false;
    owned.clear();
    for (auto& c : colliders)
      if (c->object) owned.push_back(c);
  }

  void List(BodyRec& b) {
    if (b.listed) return;
    b.listed = true;
    b.contact = false;
    b.Body()->setUserIndex3(b.Body()->getUserIndex3() | kListedBit);
    if (!live.empty() && live.back()->id > b.id) liveUnsorted = true;
    live.push_back(&b);
  }
  void SortLive() {
    if (!liveUnsorted) return;
    std::sort(live.begin(), live.end(), [](const BodyRec* a, const BodyRec* b) { return a->id < b->id; });
    liveUnsorted = false;
  }

  RecordPool<ColRec> colliderPool;
  RecordPool<BodyRec> bodyPool;
  std::vector<ColRec*> colliders;  // registration order
  std::vector<BodyRec*> bodies;
  std::vector<WheelCollider*> wheels;
  std::uint64_t nextId = 1;
  bool structureDirty = false;
  std::uint64_t syncedStamp = 0;  // Transform::anyChangeStamp() at the last sync
  // Pairs touching after the last step, with an index by pair key.
  std::vector<PairRec> pairs;
  size_t partedPairs = 0;  // gaps in `pairs`
  PairTable pairIndex;
  std::uint64_t step = 1;  // the step running now, or the next one between steps
  // Bodies moved by the last step whose boxes in the broadphase still show
  // where they were before it; brought up to date before the next query.
  std::vector<BodyRec*> staleAabbs;
  int awakeBodies = 0;  // bodies simulated in the last step
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> retiredMeshes;
  std::vector<std::vector<float>> retiredFloats;

  void FreeRetired() {
    retiredShapes.clear();
    retiredMeshes.clear();
    retiredFloats.clear();
  }

  explicit Impl(PhysicsWorld& o) : owner(o) {
    world.setGravity(ToBt(Physics::gravity()));
    // Static objects sleep and are re-boxed by us when they move.
    world.setForceUpdateAllAabbs(false);
    rayCandidates.reserve(256);
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
  }
  ~Impl() {
    for (BodyRec* b : bodies)
      if (b->inWorld) world.removeRigidBody(b->Body());
    for (ColRec* c : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
    for (BodyRec* b : bodies) bodyPool.Give(b);
    for (ColRec* c : colliders) colliderPool.Give(c);
  }

  // ---- look-ups

  static ColRec* RecOf(const Collider& c) { return static_cast<ColRec*>(c.proxy_); }
  static BodyRec* RecOf(const Rigidbody& rb) { return static_cast<BodyRec*>(rb.proxy_); }

  // The collider behind a collision object and a compound child index.
  static ColRec* Lookup(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagCollider) return static_cast<ColRec*>(o->getUserPointer());
    if (o->getUserIndex() != kTagBody) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->direct || childIndex <= 0 || childIndex >= static_cast<int>(b->children.size())) return b->first;
    return b->children[static_cast<size_t>(childIndex)];
  }

  // ---- poses

  static btTransform BodyFrame(const Rigidbody& rb) {
    const Transform& t = rb.transform();
    return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(rb.centerOfMass)));
  }
  static btTransform WorldPose(const ColRec& r) {
    const Transform& t = r.col->transform();
    return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(r.col->center + r.shapeOffset)));
  }

  // ---- shapes

  void MakeShape(ColRec& r, bool convexOnly) {
    Collider& c = *r.col;
    ShapeKey key = KeyOf(c);
    Vector3 scale = c.transform().lossyScale();
    Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    bool convex = convexOnly || (c.kind() == Collider::Kind::Mesh && static_cast<MeshCollider&>(c).convex);
    if (r.shape && r.key == key && r.scale == scale && r.builtConvex == convex) return;
    r.key = key;
    r.scale = scale;
    r.builtConvex = convex;
    r.shapeOffset = Vector3();
    // An old shape may still be referenced by a body not rebuilt yet; it is
    // freed once the structure is settled.
    if (r.shape) retiredShapes.push_back(std::move(r.shape));
    if (r.meshData) retiredMeshes.push_back(std::move(r.meshData));
    if (!r.vertices.empty()) retiredFloats.push_back(std::move(r.vertices));
    if (!r.heights.empty()) retiredFloats.push_back(std::move(r.heights));
    r.vertices.clear();
    r.heights.clear();
    std::unique_ptr<btCollisionShape> shape;
    switch (c.kind()) {
      case Collider::Kind::Box: {
        Vector3 half = Vector3::Scale(static_cast<BoxCollider&>(c).size, s) * 0.5f;
        half = Vector3::Max(half, Vector3(0.001f, 0.001f, 0.001f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        float smallest = std::min({half.x, half.y, half.z});
        if (smallest < 0.2f) box->setMargin(std::max(0.0005f, smallest * 0.2f));
        shape = std::move(box);
        break;
      }
      case Collider::Kind::Sphere: {
        shape = std::make_unique<btSphereShape>(Collider::SphereSize(static_cast<SphereCollider&>(c).radius, s).radius);
        break;
      }
      case Collider::Kind::Capsule: {
        auto& cc = static_cast<CapsuleCollider&>(c);
        const Collider::RoundSize r = Collider::CapsuleSize(cc.radius, cc.height, cc.direction, s);
        if (r.dir == 0) shape = std::make_unique<btCapsuleShapeX>(r.radius, r.cylinder);
        else if (r.dir == 1) shape = std::make_unique<btCapsuleShape>(r.radius, r.cylinder);
        else shape = std::make_unique<btCapsuleShapeZ>(r.radius, r.cylinder);
        break;
      }
      case Collider::Kind::Mesh: shape = MakeMesh(r, static_cast<MeshCollider&>(c), s, convex); break;
      case Collider::Kind::Terrain: shape = MakeTerrain(r, static_cast<TerrainCollider&>(c), s, convexOnly); break;
    }
    if (!shape) shape = std::make_unique<btEmptyShape>();
    r.shape = std::move(shape);
  }

  std::unique_ptr<btCollisionShape> MakeMesh(ColRec& r, MeshCollider& m, const Vector3& s, bool convex) {
    r.vertices.clear();
    r.indices.clear();
    if (!m.sharedMesh || m.sharedMesh->positions.empty()) return nullptr;
    const Mesh& mesh = *m.sharedMesh;
    r.vertices.reserve(mesh.positions.size() * 3);
    for (const Vector3& p : mesh.positions) {
      Vector3 q = Vector3::Scale(p, s);
      r.vertices.insert(r.vertices.end(), {q.x, q.y, q.z});
    }
    if (convex) {
      auto hull = std::make_unique<btConvexHullShape>(r.vertices.data(), static_cast<int>(mesh.positions.size()),
                                                      static_cast<int>(3 * sizeof(btScalar)));
      hull->optimizeConvexHull();
      return hull;
    }
    const auto n = static_cast<std::uint32_t>(mesh.positions.size());
    for (const auto& sub : mesh.submeshes)
      for (size_t i = 0; i + 2 < sub.size(); i += 3)
        if (sub[i] < n && sub[i + 1] < n && sub[i + 2] < n)
          r.indices.insert(r.indices.end(), {static_cast<int>(sub[i]), static_cast<int>(sub[i + 1]),
                                             static_cast<int>(sub[i + 2])});
    if (r.indices.empty()) return nullptr;
    r.meshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(r.indices.size() / 3), r.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(n), r.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    return std::make_unique<btBvhTriangleMeshShape>(r.meshData.get(), true);
  }

  std::unique_ptr<btCollisionShape> MakeTerrain(ColRec& r, TerrainCollider& t, const Vector3& s, bool movingBody) {
    if (movingBody) {
      Log::Error("TerrainCollider on '" + t.gameObject().name() + "' cannot move with a body; it is ignored");
      return nullptr;
    }
    int cols = std::max(2, t.columns), rows = std::max(2, t.rows);
    r.heights.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0.0f);
    for (size_t i = 0; i < r.heights.size() && i < t.heights.size(); ++i) r.heights[i] = t.heights[i];
    auto [lo, hi] = std::minmax_element(r.heights.begin(), r.heights.end());
    float minH = *lo, maxH = *hi;
    if (maxH - minH < 1e-3f) maxH = minH + 1e-3f;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(cols, rows, r.heights.data(), minH, maxH, 1, false);
    shape->setLocalScaling(btVector3(t.width / static_cast<float>(cols - 1) * s.x, s.y,
                                     t.depth / static_cast<float>(rows - 1) * s.z));
    // Height bounds per block of cells: a ray skips the blocks it passes
    // above or below instead of testing every cell on its way.
    shape->buildAccelerator();
    // Bullet centres the field on its bounds; ours starts at the corner sample.
    r.shapeOffset = Vector3(t.width * 0.5f, (minH + maxH) * 0.5f, t.depth * 0.5f);
    return shape;
  }

  // ---- structure

  BodyRec* WantedOwner(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      for (const auto& comp : t->gameObject().components())
        if (auto* rb = detail::As<Rigidbody>(comp.get()); rb && rb->proxy_) return RecOf(*rb);
    }
    return nullptr;
  }

  // Parted pairs stay in the list as gaps (key 0) until they are a good
  // share of it, so a step where a few pairs part rebuilds no index.
  void PurgePairs(std::uint64_t id) {
    for (PairRec& p : pairs)
      if (p.key != 0 && (p.a->id == id || p.b->id == id)) Part(p);
    CompactPairs();
  }
  void Part(PairRec& p) {
    pairIndex.Erase(p.key);
    p.key = 0;
    ++partedPairs;
  }
  void CompactPairs() {
    if (partedPairs < 32 || partedPairs * 4 < pairs.size()) return;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const PairRec& p) { return p.key == 0; }), pairs.end());
    partedPairs = 0;
    pairIndex.Clear(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) pairIndex.Insert(pairs[i].key, static_cast<std::uint32_t>(i));
  }

  void Unplace(ColRec& r) {
    if (!r.placed) return;
    r.placed = false;
    if (r.object) {
      for (PairRec& p : pairs) {
        if (p.oa == r.object.get()) p.oa = nullptr;
        if (p.ob == r.object.get()) p.ob = nullptr;
      }
      world.removeCollisionObject(r.object.get());
      r.object.reset();
      ownedDirty = true;
      if (r.owner) {
        auto& f = r.owner->followers;
        f.erase(std::remove(f.begin(), f.end(), &r), f.end());
        r.owner->Counted();
      }
    } else if (r.owner) {
      auto& ch = r.owner->children;
      ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
      r.owner->Counted();
      r.owner->shapeDirty = true;
    }
  }

  void Place(ColRec& r) {
    r.placed = true;
    if (r.owner && !r.trigger) {
      r.owner->shapeDirty = true;
      return;
    }
    MakeShape(r, r.owner != nullptr);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setUserPointer(&r);
    obj->setUserIndex(kTagCollider);
    obj->setFriction(r.col->friction);
    obj->setRestitution(r.col->bounciness);
    int flags = obj->getCollisionFlags();
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int group;
    if (r.owner) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      obj->setActivationState(DISABLE_DEACTIVATION);
      obj->setIgnoreCollisionCheck(r.owner->Body(), true);
      for (ColRec* f : r.owner->followers) {
        obj->setIgnoreCollisionCheck(f->object.get(), true);
        f->object->setIgnoreCollisionCheck(obj.get(), true);
      }
      r.owner->followers.push_back(&r);
      r.owner->Counted();
      r.local = BodyFrame(*r.owner->rb).inverse() * WorldPose(r);
      obj->setWorldTransform(r.owner->Body()->getWorldTransform() * r.local);
      group = kBodyTrigger;
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      obj->setActivationState(ISLAND_SLEEPING);
      obj->setWorldTransform(WorldPose(r));
      group = r.trigger ? kStaticTrigger : kStatic;
    }
    obj->setCollisionFlags(flags);
    obj->setUserIndex2(r.owner ? kAlwaysLive : StepTag(step));
    r.stamp = r.col->transform().changeStamp();
    world.addCollisionObject(obj.get(), group, MaskOf(group));
    r.object = std::move(obj);
    ownedDirty = true;
  }

  void Resolve() {
    structureDirty = false;
    for (auto& rp : colliders) {
      ColRec& r = *rp;
      BodyRec* want = WantedOwner(*r.col);
      bool trig = r.col->isTrigger;
      if (r.placed && want == r.owner && trig == r.trigger) continue;
      Unplace(r);
      if (r.owner != want) PurgePairs(r.id);
      r.owner = want;
      r.trigger = trig;
      Place(r);
    }
    for (auto& b : bodies)
      if (b->shapeDirty) RebuildBody(*b);
  }

  void SetMass(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.Body();
    b.mass = rb.mass;
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      float m = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (b.children.empty()) inertia = btVector3(1, 1, 1) * (0.1f * m);
      else body.getCollisionShape()->calculateLocalInertia(m, inertia);
      body.setMassProps(m, inertia);
    }
    body.updateInertiaTensor();
  }

  void RebuildBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.Body();
    if (b.inWorld) {
      world.removeRigidBody(&body);
      b.inWorld = false;
    }
    b.kinematic = rb.isKinematic;
    b.com = rb.centerOfMass;
    b.children.clear();
    for (auto& c : colliders)
      if (c->owner == &b && c->placed && !c->trigger) b.children.push_back(c);
    b.Counted();
    btTransform frame = BodyFrame(rb);
    btTransform inv = frame.inverse();
    for (ColRec* c : b.children) {
      MakeShape(*c, !b.kinematic);
      c->local = inv * WorldPose(*c);
      c->stamp = c->col->transform().changeStamp();
    }
    auto oldCompound = std::move(b.compound);
    b.direct = false;
    btCollisionShape* shape;
    if (b.children.empty()) {
      if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
      shape = b.empty.get();
    } else if (b.children.size() == 1 && b.children[0]->local.getOrigin().length2() < 1e-10f &&
               std::fabs(std::fabs(b.children[0]->local.getRotation().w()) - 1.0f) < 1e-6f) {
      b.direct = true;
      shape = b.children[0]->shape.get();
    } else {
      b.compound = std::make_unique<btCompoundShape>(b.children.size() > 8, static_cast<int>(b.children.size()));
      for (ColRec* c : b.children) b.compound->addChildShape(c->local, c->shape.get());
      shape = b.compound.get();
    }
    body.setCollisionShape(shape);
    const int flags3 = body.getUserIndex3() & ~kCompoundBit;
    body.setUserIndex3(shape->isCompound() ? flags3 | kCompoundBit : flags3);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    SetMass(b);
    if (b.kinematic) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    body.setFriction(b.first ? b.first->col->friction : 0.6f);
    body.setRestitution(b.first ? b.first->col->bounciness : 0.0f);
    int group = b.kinematic ? kKinematic : kDynamic;
    world.addRigidBody(&body, group, b.children.empty() ? kQuery : MaskOf(group));
    b.gravityOn = rb.useGravity && !b.kinematic ? 1 : 0;
    body.setGravity(b.gravityOn ? ToBt(Physics::gravity()) : btVector3(0, 0, 0));
    b.constraints = -1;
    b.changed = step;
    List(b);
    b.inWorld = true;
    b.shapeDirty = false;
    b.stamp = rb.transform().changeStamp();
    for (ColRec* f : b.followers) {
      f->local = inv * WorldPose(*f);
      f->object->setWorldTransform(frame * f->local);
      f->stamp = f->col->transform().changeStamp();
    }
    oldCompound.reset();
  }

  // ---- per-step sync

  // True when SyncBody would find nothing to do: a body left asleep and
  // untouched needs no more than this look at its fields.
  bool Unchanged(const BodyRec& b, bool anyMoved) const {
    const Rigidbody& rb = *b.rb;
    if (b.shapeDirty || rb.isKinematic != b.kinematic || !(rb.centerOfMass == b.com) || rb.mass != b.mass ||
        rb.constraints != b.constraints || (rb.useGravity && !b.kinematic ? 1 : 0) != b.gravityOn ||
        rb.sleepThreshold != b.sleepThreshold)
      return false;
    if (anyMoved && b.tf->changeStamp() != b.stamp) return false;
    // (A move or turn asked of the body lists it at once.)
    if (b.hasFollowers)
      for (const ColRec* f : b.followers)
        if (f->col->isTrigger != f->trigger) return false;
    const size_t n = b.ChildCount();
    for (size_t i = 0; i < n; ++i) {
      const ColRec& c = b.Child(i);
      if (c.col->isTrigger != c.trigger || !SameKey(*c.col, c.key) ||
          (anyMoved && c.tf->changeStamp() != b.ChildStamp(i, c)))
        return false;
      if (i == 0 && (b.Body()->getFriction() != c.col->friction || b.Body()->getRestitution() != c.col->bounciness))
        return false;
    }
    return true;
  }

  // `anyMoved`: some transform changed since the last sync, so stamps are
  // worth comparing; otherwise only the fields are.
  void SyncBody(BodyRec& b, bool stepping, bool anyMoved) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.Body();
    Transform& t = *b.tf;
    if (rb.isKinematic != b.kinematic || !(rb.centerOfMass == b.com)) b.shapeDirty = true;
    bool moved = anyMoved && t.changeStamp() != b.stamp;
    const size_t n = b.ChildCount();
    for (size_t i = 0; i < n && !b.shapeDirty; ++i) {
      ColRec& c = b.Child(i);
      Transform& ct = *c.tf;
      if (!SameKey(*c.col, c.key)) {
        b.shapeDirty = true;
      } else if (anyMoved && ct.changeStamp() != b.ChildStamp(i, c)) {
        if (i != 0 || !b.firstOnBody) c.stamp = ct.changeStamp();
        if (!(ct.lossyScale() == c.scale)) {
          b.shapeDirty = true;
        } else if (&ct != &t) {
          btTransform local = BodyFrame(rb).inverse() * WorldPose(c);
          if (!(local == c.local)) {
            c.local = local;
            if (b.direct) b.shapeDirty = true;
            else b.compound->updateChildTransform(static_cast<int>(i), local);
          }
        }
      }
      if (i == 0) {
        if (body.getFriction() != c.col->friction) body.setFriction(c.col->friction);
        if (body.getRestitution() != c.col->bounciness) body.setRestitution(c.col->bounciness);
      }
    }
    if (b.shapeDirty) {
      RebuildBody(b);
    } else if (moved) {
      btTransform frame = BodyFrame(rb);
      body.setWorldTransform(frame);
      if (!b.kinematic) body.setInterpolationWorldTransform(frame);
      body.activate(true);
      world.updateSingleAabb(&body);
      b.stamp = t.changeStamp();
      b.changed = step;
    }
    if (rb.mass != b.mass) SetMass(b);
    if (rb.constraints != b.constraints) {
      const int c = b.constraints = rb.constraints;
      body.setLinearFactor(btVector3((c & 2) ? 0.0f : 1.0f, (c & 4) ? 0.0f : 1.0f, (c & 8) ? 0.0f : 1.0f));
      body.setAngularFactor(btVector3((c & 16) ? 0.0f : 1.0f, (c & 32) ? 0.0f : 1.0f, (c & 64) ? 0.0f : 1.0f));
    }
    if (const int g = rb.useGravity && !b.kinematic ? 1 : 0; g != b.gravityOn) {
      b.gravityOn = static_cast<std::int8_t>(g);
      body.setGravity(g ? ToBt(Physics::gravity()) : btVector3(0, 0, 0));
    }
    if (rb.sleepThreshold != b.sleepThreshold) {
      // The energy v^2 / 2 as Bullet's speed thresholds: 0.005 is 0.1 m/s.
      b.sleepThreshold = rb.sleepThreshold;
      const float v = std::sqrt(2.0f * std::max(0.0f, rb.sleepThreshold));
      body.setSleepingThresholds(v, v);
    }
    if (!stepping) return;

    b.moved = false;
    if (rb.hasMoveTarget_ || rb.hasRotateTarget_) {
      Vector3 pos = rb.hasMoveTarget_ ? rb.moveTarget_ : rb.position();
      Quaternion rot = rb.hasRotateTarget_ ? rb.rotateTarget_.normalized() : rb.rotation();
      rb.hasMoveTarget_ = rb.hasRotateTarget_ = false;
      Vector3 origin = pos + rb.CentreOffset(rot);
      btTransform frame(ToBt(rot), ToBt(origin));
      body.setWorldTransform(frame);
      if (!b.kinematic) body.setInterpolationWorldTransform(frame);
      body.activate(true);
      b.moved = true;
    }
  }

  void Apply(BodyRec& b, float dt) {
    ApplyPending(b, dt);
    awakeBodies += b.activeBefore ? 1 : 0;
  }

  void ApplyPending(BodyRec& b, float dt) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.Body();
    b.activeBefore = true;
    if (b.kinematic) {
      rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = Vector3();
      b.preVel = body.getLinearVelocity();
      b.preAngVel = body.getAngularVelocity();
      b.preOrigin = body.getWorldTransform().getOrigin();
      return;
    }
    btVector3 lf = body.getLinearFactor(), af = body.getAngularFactor();
    bool pushed = !(rb.force_ == Vector3()) || !(rb.acceleration_ == Vector3()) || !(rb.torque_ == Vector3()) ||
                  !(rb.angularAcceleration_ == Vector3());
    if (pushed) body.activate(true);
    btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
    b.startVel = v;
    if (body.isActive()) {
      v += (ToBt(rb.force_) * body.getInvMass() + ToBt(rb.acceleration_)) * dt;
      w += (body.getInvInertiaTensorWorld() * ToBt(rb.torque_) + ToBt(rb.angularAcceleration_)) * dt;
      v *= 1.0f / (1.0f + std::max(0.0f, rb.drag) * dt);
      w *= 1.0f / (1.0f + std::max(0.0f, rb.angularDrag) * dt);
      v *= lf;
      w *= af;
      body.setLinearVelocity(v);
      body.setAngularVelocity(w);
    }
    rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = Vector3();
    b.preVel = v + body.getGravity() * lf * dt;
    b.preAngVel = w;
    b.preOrigin = body.getWorldTransform().getOrigin();
    b.activeBefore = body.isActive();
  }

  void SyncOwnObject(ColRec& r, bool stepping, bool anyMoved) {
    Transform& t = *r.tf;
    // Before a query only a moved transform matters to a collider of its own;
    // changed fields are taken up by the next step's sync, as they would be
    // with nothing moved.
    if (!stepping && !(anyMoved && t.changeStamp() != r.stamp)) return;
    Collider& c = *r.col;
    btCollisionObject& obj = *r.object;
    if (obj.getFriction() != c.friction) obj.setFriction(c.friction);
    if (obj.getRestitution() != c.bounciness) obj.setRestitution(c.bounciness);
    bool moved = anyMoved && t.changeStamp() != r.stamp;
    if (!SameKey(c, r.key) || (moved && !(t.lossyScale() == r.scale))) {
      // Re-inserted so the broadphase and cached pairs see the new shape.
      Unplace(r);
      Place(r);
      return;
    }
    if (r.owner) {
      if (moved) r.local = BodyFrame(*r.owner->rb).inverse() * WorldPose(r);
      obj.setWorldTransform(r.owner->Body()->getWorldTransform() * r.local);
    } else if (moved) {
      obj.setWorldTransform(WorldPose(r));
      world.updateSingleAabb(&obj);
      obj.setUserIndex2(StepTag(step));
    }
    r.stamp = t.changeStamp();
  }

  // `applyDt` >= 0: a step follows with nothing in between, so each listed
  // body takes its pending forces right after its sync, in the same visit.
  void Sync(bool stepping, float applyDt = -1) {
    const bool anyMoved = syncedStamp != Transform::anyChangeStamp();
    // Bodies left out of the list get one look at their fields; any change
    // lists them. A trigger flag turned anywhere re-places colliders first.
    for (auto& bp : bodies)
      if (!bp->listed && !Unchanged(*bp, anyMoved)) List(*bp);
    for (BodyRec* b : live) {
      for (size_t i = 0, n = b->ChildCount(); i < n; ++i) {
        const ColRec& c = b->Child(i);
        structureDirty |= c.col->isTrigger != c.trigger;
      }
      if (b->hasFollowers)
        for (ColRec* f : b->followers) structureDirty |= f->col->isTrigger != f->trigger;
    }
    RefreshOwned();
    for (ColRec* r : owned) structureDirty |= !r->owner && r->col->isTrigger != r->trigger;
    if (structureDirty) Resolve();
    SortLive();
    for (size_t i = 0; i < live.size(); ++i) {
      BodyRec& b = *live[i];
      SyncBody(b, stepping, anyMoved);
      if (applyDt >= 0) Apply(b, applyDt);
    }
    RefreshOwned();
    for (ColRec* r : owned) SyncOwnObject(*r, stepping, anyMoved);
    FreeRetired();
    syncedStamp = Transform::anyChangeStamp();
  }

  // Boxes of the bodies the last step moved, so queries see them where they
  // are; nothing to do when nothing moved.
  void RefreshAabbs() {
    for (BodyRec* b : staleAabbs)
      if (b->inWorld) world.updateSingleAabb(b->Body());
    staleAabbs.clear();
  }

  void EnsureSynced() {
    if (structureDirty || syncedStamp != Transform::anyChangeStamp()) Sync(false);
    RefreshAabbs();
  }

  // Bullet's semi-implicit Euler moves a body by its end-of-step velocity, so a
  // fall overshoots by g*dt*t/2 (2% after one second). Bodies in free flight
  // move by the mean of their start and end velocities instead, which is exact
  // under constant forces; bodies in contact keep the solver's positions.
  // Marks the awake bodies that touch something solid; every listed body
  // comes here unmarked.
  void MarkContacts() {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0 || !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
        continue;
      for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
        if (o->getUserIndex() == kTagBody && o->isActive()) static_cast<BodyRec*>(o->getUserPointer())->contact = true;
    }
  }

  void CorrectFreeFlight(BodyRec& b, float dt) {
    btRigidBody& body = *b.Body();
    if (b.contact || b.kinematic || !body.isActive() || b.moved) return;
    btTransform frame = body.getWorldTransform();
    frame.getOrigin() -= (body.getLinearVelocity() - b.startVel) * (0.5f * dt);
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
  }

  // After the step, one visit per listed body: free-flight correction,
  // write-back to its transform, and out of the list if it fell asleep.
  void AfterStep(float dt) {
    const bool anyAwake = awakeBodies > 0;
    if (anyAwake) MarkContacts();
    size_t kept = 0;
    for (size_t i = 0; i < live.size(); ++i) {
      BodyRec& b = *live[i];
      if (anyAwake) CorrectFreeFlight(b, dt);
      b.contact = false;
      WriteBack(b);
      if (b.kinematic || b.Body()->isActive()) live[kept++] = &b;
      else Drop(b, dt);
    }
    live.resize(kept);
  }

  void WriteBack(BodyRec& b) {
    btRigidBody& body = *b.Body();
    const bool active = body.isActive();
    if (b.activeBefore || active || b.changed == step) body.setUserIndex2(StepTag(step));
    if (!b.moved && (b.kinematic || !active)) return;
    b.moved = false;
    staleAabbs.push_back(&b);
    Rigidbody& rb = *b.rb;
    Transform& t = *b.tf;
    const btTransform& frame = body.getWorldTransform();
    Quaternion rot = FromBt(frame.getRotation()).normalized();
    Vector3 pos = FromBt(frame.getOrigin());
    pos -= rb.CentreOffset(rot);
    t.SetPositionAndRotation(pos, rot);
    b.stamp = t.changeStamp();
    // (A first child on the body's transform goes by the body's stamp.)
    for (size_t i = b.firstOnBody ? 1 : 0, n = b.ChildCount(); i < n; ++i) {
      ColRec& c = b.Child(i);
      c.stamp = c.tf->changeStamp();
    }
    if (!b.hasFollowers) return;
    for (ColRec* f : b.followers) {
      f->object->setWorldTransform(frame * f->local);
      f->stamp = f->tf->changeStamp();
    }
  }

  // A body the step left asleep leaves the list, with what the next step's
  // ApplyPending would find for it noted now: nothing changes a sleeper
  // without listing it again.
  void Drop(BodyRec& b, float dt) {
    btRigidBody& body = *b.Body();
    const btVector3 v = body.getLinearVelocity();
    b.startVel = v;
    b.preVel = v + body.getGravity() * body.getLinearFactor() * dt;
    b.preAngVel = body.getAngularVelocity();
    b.preOrigin = body.getWorldTransform().getOrigin();
    b.activeBefore = false;
    b.listed = false;
    body.setUserIndex3(body.getUserIndex3() & ~kListedBit);
  }

  // ---- wheels

  struct RayHitRec {
    ColRec* col = nullptr;
    float fraction = 1;
    btVector3 normal;
  };

  struct RayCollector : btCollisionWorld::RayResultCallback {
    int layerMask;
    bool all;
    const btCollisionObject* exclude;
    std::vector<RayHitRec> hits;
    RayHitRec best;
    int taken = 0;  // nearest hits taken so far
    RayCollector(int mask, bool collectAll, const btCollisionObject* skip)
        : layerMask(mask), all(collectAll), exclude(skip) {
      m_collisionFilterGroup = kQuery;
      m_collisionFilterMask = kAllGroups;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!RayResultCallback::needsCollision(proxy)) return false;
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == exclude) return false;
      return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // A nearest-hit ray has no use for a hit behind the one it holds.
      if (!all && best.col && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColRec* c = Lookup(r.m_collisionObject, child);
      if (!c || c->trigger || !Physics::LayerInMask(c->go->layer(), layerMask)) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (all) {
        hits.push_back({c, r.m_hitFraction, n});
        return m_closestHitFraction;
      }
      if (r.m_hitFraction < m_closestHitFraction || !best.col) {
        best = {c, r.m_hitFraction, n};
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        ++taken;
      }
      return m_closestHitFraction;
    }
  };

  // ---- nearest-hit rays
  //
  // Bullet's ray walks its tree and tests every object whose box the ray
  // passes, in tree order, each against the whole ray, however far behind
  // the hit in hand it lies. A nearest-hit ray here takes the same walk but
  // only gathers the objects, then tests them nearest box first and stops
  // at the first box that begins beyond the hit in hand. The answer is the
  // walk's own: the same object, the same fraction, and on a tie the object
  // the walk came to first.
  struct RayCandidate {
    btCollisionObject* object;
    float entry;  // fraction of the ray at which it enters the object's box
    int order;    // place in the broadphase walk
  };
  std::vector<RayCandidate> rayCandidates;  // reused: a ray allocates nothing once warm

  // Where the segment from -> from + d enters the box, as a fraction; the
  // box is widened by more than float error so a hit on the shape inside is
  // never judged to lie before it.
  static float EntryFraction(const btVector3& from, const btVector3& d, const btVector3& lo, const btVector3& hi) {
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
      const float slack = 0.01f + 1e-5f * std::max({std::fabs(lo[i]), std::fabs(hi[i]), std::fabs(from[i])});
      const float a = lo[i] - slack, b = hi[i] + slack;
      if (d[i] == 0) {
        if (from[i] < a || from[i] > b) return 2;
        continue;
      }
      float t0 = (a - from[i]) / d[i], t1 = (b - from[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
    }
    return enter <= leave ? enter : 2;
  }

  struct CandidateGather : btBroadphaseRayCallback {
    const RayCollector& filter;
    std::vector<RayCandidate>& out;
    btVector3 from, d;
    CandidateGather(const btVector3& rayFrom, const btVector3& rayTo, const RayCollector& f, std::vector<RayCandidate>& o)
        : filter(f), out(o), from(rayFrom), d(rayTo - rayFrom) {
      // Set up as Bullet's own ray walk sets up its callback, so the tree
      // hands over the very objects that walk would test.
      btVector3 dir = rayTo - rayFrom;
      dir.normalize();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0.0;
      }
      m_lambda_max = dir.dot(rayTo - rayFrom);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!filter.needsCollision(o->getBroadphaseHandle())) return true;
      // A body Bullet took out of the simulation keeps a stale box: always tested.
      const float entry = o->getActivationState() == DISABLE_SIMULATION
                              ? 0.0f
                              : EntryFraction(from, d, proxy->m_aabbMin, proxy->m_aabbMax);
      out.push_back({o, entry, static_cast<int>(out.size())});
      return true;
    }
  };

  // A heightfield's own ray walk runs to the end of the ray, whatever it
  // hit on the way. Walked here in stretches, nearest first, it ends after
  // the stretch that holds a hit: any cell further on can only hold hits
  // further on. Each triangle is still tested against the whole ray, as in
  // Bullet's walk, so fractions and normals come out the same to the bit.
  struct FieldHits : btTriangleRaycastCallback {
    RayCollector& cb;
    const btCollisionObject* object;
    btTransform pose;
    FieldHits(const btVector3& from, const btVector3& to, RayCollector& c, const btCollisionObject* o, const btTransform& p)
        : btTriangleRaycastCallback(from, to, c.m_flags), cb(c), object(o), pose(p) {}
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = part;
      info.m_triangleIndex = triangle;
      btVector3 normalWorld = pose.getBasis() * normalLocal;
      btCollisionWorld::LocalRayResult r(object, &info, normalWorld, fraction);
      return cb.addSingleResult(r, true);
    }
  };

  static void FieldRay(const btTransform& fromT, const btTransform& toT, const btCollisionObject& o, RayCollector& cb) {
    const auto& field = static_cast<const btHeightfieldTerrainShape&>(*o.getCollisionShape());
    const btTransform& pose = o.getWorldTransform();
    const btTransform toLocal = pose.inverse();
    const btVector3 a = toLocal * fromT.getOrigin(), b = toLocal * toT.getOrigin();
    FieldHits hits(a, b, cb, &o, pose);
    hits.m_hitFraction = cb.m_closestHitFraction;
    constexpr float kFirstStretch = 64.0f;  // metres; each next stretch is twice the last
    const float length = (b - a).length();
    float start = 0, stretch = length > 0 ? kFirstStretch / length : 1.0f;
    for (;;) {
      const float end = start + stretch;
      // Stretches overlap a little so no cell at a seam is missed; a cell
      // walked twice finds nothing new (a hit must be nearer to count).
      const float from = std::max(0.0f, start - stretch * 0.01f);
      if (end >= 1.0f) {
        field.performRaycast(&hits, a.lerp(b, from), b);
        return;
      }
      field.performRaycast(&hits, a.lerp(b, from), a.lerp(b, end));
      if (hits.m_hitFraction < end - stretch * 0.01f) return;
      start = end;
      stretch *= 2;
    }
  }

  void NearestRay(const btVector3& from, const btVector3& to, RayCollector& cb) {
    rayCandidates.clear();
    CandidateGather gather(from, to, cb, rayCandidates);
    broadphase.rayTest(from, to, gather);
    std::sort(rayCandidates.begin(), rayCandidates.end(), [](const RayCandidate& a, const RayCandidate& b) {
      return a.entry < b.entry || (a.entry == b.entry && a.order < b.order);
    });
    btTransform fromT, toT;
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    float best = 1.0f;  // Bullet's starting fraction: hits must come before it
    int holder = -1;    // walk place of the object holding `best`
    // A terrain's box holds the whole ray, so it comes first, and its walk
    // runs until it hits. Walked after the other objects instead, it ends
    // at the nearest hit they left: the same hit (ties go by walk place
    // whatever the order), with the cells beyond it never visited.
    bool anyField = false;
    auto test = [&](const RayCandidate& c, bool field) {
      cb.m_closestHitFraction = c.order < holder ? std::nextafter(best, 2.0f) : best;
      const int taken = cb.taken;
      if (field)
        FieldRay(fromT, toT, *c.object, cb);
      else
        btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(),
                                        c.object->getWorldTransform(), cb);
      if (cb.taken != taken) {
        best = cb.best.fraction;
        holder = c.order;
      }
    };
    for (const RayCandidate& c : rayCandidates) {
      if (c.entry > best) break;  // this one and all after begin beyond the hit
      if (c.object->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) anyField = true;
      else test(c, false);
    }
    if (anyField)
      for (const RayCandidate& c : rayCandidates)
        if (c.entry <= best && c.object->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) test(c, true);
    cb.m_closestHitFraction = best;
  }

  RaycastHit MakeHit(const RayHitRec& h, const Vector3& origin, const Vector3& dir, float length) const {
    RaycastHit hit;
    hit.distance = h.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(h.normal).normalized();
    hit.collider = h.col->col;
    hit.rigidbody = h.col->owner ? h.col->owner->rb : nullptr;
    return hit;
  }

  std::vector<std::pair<WheelCollider*, BodyRec*>> activeWheels;  // reused each step

  void StepWheels(float dt) {
    auto& active = activeWheels;
    active.clear();
    for (WheelCollider* w : wheels) {
      Rigidbody* rb = w->attachedRigidbody();
      BodyRec* b = rb ? RecOf(*rb) : nullptr;
      active.emplace_back(w, b);
      if (b) ++b->wheels;
    }
    for (auto [w, b] : active) StepWheel(*w, b, dt);
    for (auto [w, b] : active)
      if (b) b->wheels = 0;
  }

  void StepWheel(WheelCollider& w, BodyRec* b, float dt) {
    Transform& wt = w.transform();
    Vector3 up = wt.up();
    Vector3 top = wt.TransformPoint(w.center);
    float reach = std::max(0.0f, w.suspensionDistance) + std::max(0.01f, w.radius);
    RayCollector ray(Physics::AllLayers, false, b ? b->Body() : nullptr);
    btVector3 from = ToBt(top), to = ToBt(top - up * reach);
    NearestRay(from, to, ray);
    float inertia = std::max(0.05f, 0.5f * w.mass * w.radius * w.radius);
    float omega = w.rpm_ * 2.0f * Mathf::PI / 60.0f;
    if (!ray.best.col) {
      w.grounded_ = false;
      w.suspensionLength_ = w.suspensionDistance;
      w.lastCompression_ = 0;
      w.hit_ = WheelHit();
      float drive = w.motorTorque - Mathf::Sign(omega) * std::min(std::fabs(w.brakeTorque), std::fabs(omega) * inertia / dt);
      omega += drive / inertia * dt;
      omega *= 1.0f / (1.0f + 0.5f * dt);
    } else {
      RaycastHit hit = MakeHit(ray.best, top, -up, reach);
      w.grounded_ = true;
      float length = std::clamp(hit.distance - w.radius, 0.0f, std::max(0.0f, w.suspensionDistance));
      float compression = std::max(0.0f, w.suspensionDistance) - length;
      float compressionSpeed = w.suspensionLength_ < 0 ? 0.0f : (compression - w.lastCompression_) / dt;
      w.suspensionLength_ = length;
      w.lastCompression_ = compression;
      float load = std::max(0.0f, w.suspensionSpring * compression + w.suspensionDamper * compressionSpeed);
      Vector3 n = hit.normal;
      Quaternion steer = wt.rotation() * Quaternion::Euler(0, w.steerAngle, 0);
      Vector3 fwd = Vector3::ProjectOnPlane(steer * Vector3::forward(), n).normalized();
      Vector3 side = Vector3::Cross(n, fwd).normalized();
      // The body's centre of mass, read once for the point velocity and the
      // force below: nothing moves the body in between (forces wait for the
      // step), so these are GetPointVelocity and AddForceAtPosition's sums.
      Vector3 vPoint, com;
      if (b) {
        com = b->rb->worldCenterOfMass();
        vPoint = b->rb->velocity() + Vector3::Cross(b->rb->angularVelocity(), hit.point - com);
      }
      if (hit.rigidbody && hit.rigidbody != (b ? b->rb : nullptr)) vPoint -= hit.rigidbody->GetPointVelocity(hit.point);
      float vLong = Vector3::Dot(vPoint, fwd), vLat = Vector3::Dot(vPoint, side);
      float share = b ? std::max(b->rb->mass, 1e-4f) / static_cast<float>(std::max(1, b->wheels)) : 0.0f;
      float latForce = std::clamp(-vLat * share / dt * 0.5f, -w.sidewaysFriction * load, w.sidewaysFriction * load);
      float brake = std::min(std::fabs(w.brakeTorque) / std::max(0.01f, w.radius), std::fabs(vLong) * share / dt);
      float longForce = w.motorTorque / std::max(0.01f, w.radius) - Mathf::Sign(vLong) * brake;
      longForce = std::clamp(longForce, -w.forwardFriction * load, w.forwardFriction * load);
      omega = vLong / std::max(0.01f, w.radius);
      w.hit_.point = hit.point;
      w.hit_.normal = n;
      w.hit_.force = load;
      w.hit_.collider = hit.collider;
      w.hit_.forwardSlip = std::fabs(vLong) > 0.1f ? (longForce / std::max(1.0f, load)) : 0.0f;
      w.hit_.sidewaysSlip = std::atan2(vLat, std::max(0.5f, std::fabs(vLong)));
      if (b && !b->kinematic) {
        Vector3 force = up * load + fwd * longForce + side * latForce;
        b->rb->AddForce(force);
        b->rb->AddTorque(Vector3::Cross(hit.point - com, force));
        if (hit.rigidbody && hit.rigidbody != b->rb) hit.rigidbody->AddForceAtPosition(-force, hit.point);
        if (std::fabs(w.motorTorque) > 0) b->Body()->activate(true);
      }
    }
    w.rpm_ = omega * 60.0f / (2.0f * Mathf::PI);
    w.spinDegrees_ = Mathf::Repeat(w.spinDegrees_ + omega * dt * Mathf::Rad2Deg, 360.0f);
  }

  // ---- contacts

  // A touch's distance when it is its whole manifold's (read from there).
  static constexpr float kWholeManifold = std::numeric_limits<float>::quiet_NaN();
  struct Touch {
    ColRec* a;
    ColRec* b;
    float minDist = 1e30f;  // or kWholeManifold
    const btPersistentManifold* manifold = nullptr;  // where the pair's points are
    const btCollisionObject* oa = nullptr;  // the objects a and b are on
    const btCollisionObject* ob = nullptr;
  };

  struct Event {
    enum Type { TriggerExit, TriggerEnter, CollisionEnter } type;
    Collider* a;
    Collider* b;
    std::uint64_t ida, idb;
    std::vector<ContactPoint> points;  // normals toward a
    Vector3 va, vb;                    // point velocities just before the step
  };

  static Vector3 PreVelocity(const ColRec* r, const btVector3& p) {
    if (!r->owner) return {};
    const BodyRec& b = *r->owner;
    return FromBt(b.preVel + b.preAngVel.cross(p - b.preOrigin));
  }

  static std::uint64_t PairKey(std::uint64_t a, std::uint64_t b) { return (a << 32) | (b & 0xffffffffull); }

  // A body built as a compound of its colliders (its tag bit says so without
  // a look at the record; a compound of one child gives the same single
  // pair either way).
  static bool IsCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kTagBody && (o->getUserIndex3() & kCompoundBit);
  }

  // `from`: first touch found in the current manifold; only those can repeat
  // a pair (a compound reports one pair per child it touches).
  void AddTouch(ColRec* c0, ColRec* c1, float dist, const btPersistentManifold* m, size_t from) {
    if (!c0 || !c1 || c0 == c1 || (c0->owner && c0->owner == c1->owner)) return;
    const bool swap = c1->id < c0->id;
    ColRec* a = swap ? c1 : c0;
    ColRec* b = swap ? c0 : c1;
    for (size_t i = from; i < now.size(); ++i)
      if (now[i].a == a && now[i].b == b) {
        now[i].minDist = std::min(now[i].minDist, dist);
        return;
      }
    now.push_back({a, b, dist, m, swap ? m->getBody1() : m->getBody0(), swap ? m->getBody0() : m->getBody1()});
  }

  // The pair's points from its manifold, normals turned toward `a`.
  static std::vector<ContactPoint> PointsOf(const Touch& t) {
    std::vector<ContactPoint> out;
    const btPersistentManifold* m = t.manifold;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColRec* c0 = Lookup(m->getBody0(), pt.m_index0);
      ColRec* c1 = Lookup(m->getBody1(), pt.m_index1);
      bool aIs0 = c0 == t.a && c1 == t.b;
      if (!aIs0 && !(c1 == t.a && c0 == t.b)) continue;
      btVector3 normal = aIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
      out.push_back({FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f), FromBt(normal)});
    }
    return out;
  }

  // Left alone by the last step: a body asleep throughout it, or a static
  // collider neither placed nor moved in it. Bullet refreshes no manifold
  // between two of these, so their pairs stand as they were.
  // The tags say it without a look at our records: a body's is renewed in
  // each step it takes part in, a static collider's when it is placed or
  // moved, and triggers riding on bodies always take part.
  bool Dormant(const btCollisionObject* o) const {
    if (o->getUserIndex() != kTagBody && o->getUserIndex() != kTagCollider) return false;
    const int tag = o->getUserIndex2();
    return tag != kAlwaysLive && tag != StepTag(step);
  }

  std::vector<Touch> now;

  std::vector<Event> GatherContacts() {
    now.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int points = m->getNumContacts();
      if (points == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (Dormant(o0) && Dormant(o1)) continue;
      if (!IsCompound(o0) && !IsCompound(o1)) {
        // One collider on each side: the whole manifold is one pair. Its
        // nearest point matters only to a pair not seen before, so its
        // points (a cache line each) are read only then.
        AddTouch(Lookup(o0, -1), Lookup(o1, -1), kWholeManifold, m, now.size());
        continue;
      }
      const size_t from = now.size();
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        AddTouch(Lookup(o0, pt.m_index0), Lookup(o1, pt.m_index1), pt.getDistance(), m, from);
      }
    }
    std::vector<Event> events;
    const size_t before = pairs.size();
    for (const Touch& t : now) {
      std::uint64_t key = PairKey(t.a->id, t.b->id);
      if (const std::uint32_t at = pairIndex.Find(key); at != PairTable::kNone) {
        PairRec& p = pairs[at];
        p.seen = step;
        p.oa = t.oa;
        p.ob = t.ob;
        continue;
      }
      bool trig = t.a->trigger || t.b->trigger;
      float minDist = t.minDist;
      if (std::isnan(minDist)) {
        minDist = 1e30f;
        for (int j = 0; j < t.manifold->getNumContacts(); ++j)
          minDist = std::min(minDist, t.manifold->getContactPoint(j).getDistance());
      }
      if (minDist > (trig ? 0.0f : 0.01f)) continue;
      pairIndex.Insert(key, static_cast<std::uint32_t>(pairs.size()));
      pairs.push_back({key, t.a, t.b, trig, step, t.oa, t.ob});
      Event e{trig ? Event::TriggerEnter : Event::CollisionEnter, t.a->col, t.b->col, t.a->id, t.b->id, {}, {}, {}};
      if (!trig) {
        e.points = PointsOf(t);
        if (e.points.empty()) continue;
        btVector3 p = ToBt(e.points.front().point);
        e.va = PreVelocity(t.a, p);
        e.vb = PreVelocity(t.b, p);
      }
      events.push_back(std::move(e));
    }
    // Pairs of the last step that no manifold showed now have parted,
    // unless both sides were left alone.
    std::vector<Event> exits;
    for (size_t i = 0; i < before; ++i) {
      PairRec& p = pairs[i];
      if (p.key == 0 || p.seen == step || (p.oa && p.ob && Dormant(p.oa) && Dormant(p.ob))) continue;
      if (p.trigger) exits.push_back({Event::TriggerExit, p.a->col, p.b->col, p.a->id, p.b->id, {}, {}, {}});
      Part(p);
    }
    CompactPairs();
    exits.insert(exits.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    return exits;
  }

  static bool StillThere(Collider* c, std::uint64_t id) {
    // The collider may have left the world (or been freed) in an earlier call.
    return c && c->alive() && c->proxy_ && RecOf(*c)->id == id;
  }

  template <class F>
  void DeliverTo(GameObject& go, F&& call) {
    auto life = go.life();
    for (size_t i = 0; life->alive && i < go.components().size(); ++i) {
      Component* c = go.components()[i].get();
      if (!c->isLive()) continue;
      call(*c);
    }
  }

  // Calls `call` on the live components of the collider's object and of its
  // body's object when that is another one.
  template <class F>
  void DeliverSide(Collider& self, F&& call) {
    GameObject* first = &self.gameObject();
    GameObject* second = nullptr;
    if (ColRec* r = RecOf(self); r && r->owner && &r->owner->rb->gameObject() != first)
      second = &r->owner->rb->gameObject();
    auto secondLife = second ? second->life() : nullptr;
    DeliverTo(*first, call);
    if (second && secondLife->alive) DeliverTo(*second, call);
  }

  void Deliver(std::vector<Event>& events) {
    Engine& engine = owner.engine();
    for (Event& e : events) {
      for (int side = 0; side < 2; ++side) {
        if (!StillThere(e.a, e.ida) || !StillThere(e.b, e.idb)) break;
        Collider& self = side == 0 ? *e.a : *e.b;
        Collider& other = side == 0 ? *e.b : *e.a;
        switch (e.type) {
          case Event::TriggerEnter:
            DeliverSide(self, [&](Component& c) { engine.SafeCall(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); }); });
            break;
          case Event::TriggerExit:
            DeliverSide(self, [&](Component& c) { engine.SafeCall(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); }); });
            break;
          case Event::CollisionEnter: {
            Collision col;
            col.collider = &other;
            col.gameObject = &other.gameObject();
            col.transform = &other.transform();
            ColRec* orec = RecOf(other);
            col.rigidbody = orec->owner ? orec->owner->rb : nullptr;
            col.contacts = e.points;
            if (side == 1)
              for (auto& p : col.contacts) p.normal = -p.normal;
            col.relativeVelocity = side == 0 ? e.vb - e.va : e.va - e.vb;
            DeliverSide(self, [&](Component& c) { engine.SafeCall(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); }); });
            break;
          }
        }
      }
    }
  }
};

// ---------------------------------------------------------------- module

PhysicsWorld::PhysicsWorld(Engine& engine) : EngineModule(engine), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  for (ColRec* c : impl_->colliders) c->col->proxy_ = nullptr;
  for (BodyRec* b : impl_->bodies) b->rb->proxy_ = nullptr;
  for (WheelCollider* w : impl_->wheels) w->registered_ = false;
}

PhysicsWorld* PhysicsWorld::Current() {
  Engine* e = Engine::Current();
  return e ? e->FindModule<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& m = *impl_;
  // What a body left out of the list would take from the step was noted
  // when it was dropped, for this step length.
  if (dt != m.listedDt)
    for (auto& b : m.bodies) m.List(*b);
  m.listedDt = dt;
  m.awakeBodies = 0;
  if (m.wheels.empty()) {
    m.Sync(true, dt);
  } else {
    // Wheels push bodies between the sync and the forces going in.
    m.Sync(true);
    m.RefreshAabbs();
    m.StepWheels(dt);
    m.SortLive();
    for (BodyRec* b : m.live) m.Apply(*b, dt);
  }
  // The step boxes every body it simulates; only the ones it leaves alone
  // wait for the next query.
  m.staleAabbs.erase(std::remove_if(m.staleAabbs.begin(), m.staleAabbs.end(),
                                    [](BodyRec* b) { return b->Body()->isActive(); }),
                     m.staleAabbs.end());
  m.world.stepSimulation(dt, 0);
  ++steps_;
  // Sleepers woken by an awake neighbour join the ones already listed.
  m.world.ForEachActive([&](btRigidBody& body) {
    if (!(body.getUserIndex3() & kListedBit)) m.List(*static_cast<BodyRec*>(body.getUserPointer()));
  });
  m.SortLive();
  m.AfterStep(dt);
  m.syncedStamp = Transform::anyChangeStamp();
  auto events = m.GatherContacts();
  // What the calls below change counts for the next step's contacts.
  ++m.step;
  m.Deliver(events);
}

void PhysicsWorld::OnSceneUnloaded() {}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.proxy_) return;
  ColRec* rec = impl_->colliderPool.Take();
  rec->id = impl_->nextId++;
  rec->col = &c;
  rec->tf = &c.transform();
  rec->go = &c.gameObject();
  c.proxy_ = rec;
  impl_->colliders.push_back(rec);
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColRec* r = Impl::RecOf(c);
  if (!r) return;
  BodyRec* owner = r->owner;
  bool wasChild = r->placed && !r->object && owner;
  impl_->Unplace(*r);
  impl_->PurgePairs(r->id);
  r->owner = nullptr;
  // The body's shape still points at this collider's shape: rebuild first.
  if (wasChild) impl_->RebuildBody(*owner);
  impl_->FreeRetired();
  c.proxy_ = nullptr;
  auto& list = impl_->colliders;
  impl_->ownedDirty = true;
  list.erase(std::find(list.begin(), list.end(), r));
  impl_->colliderPool.Give(r);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.proxy_) return;
  BodyRec* rec = impl_->bodyPool.Take();
  rec->id = impl_->nextId++;
  rec->rb = &rb;
  rec->tf = &rb.transform();
  rec->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, rec->empty.get(),
                                                btVector3(1, 1, 1));
  info.m_startWorldTransform = Impl::BodyFrame(rb);
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  info.m_linearSleepingThreshold = 0.1f;
  info.m_angularSleepingThreshold = 0.1f;
  rec->MakeBody(info);
  rec->Body()->setUserPointer(rec);
  rec->Body()->setUserIndex(kTagBody);
  rec->Body()->setUserIndex2(0);
  rec->Body()->setUserIndex3(0);
  rec->Body()->setFlags(rec->Body()->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rec->Body()->setLinearVelocity(ToBt(rb.velocity_));
  rec->Body()->setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.proxy_ = rec;
  impl_->bodies.push_back(rec);
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyRec* b = Impl::RecOf(rb);
  if (!b) return;
  Impl& m = *impl_;
  if (b->inWorld) m.world.removeRigidBody(b->Body());
  b->inWorld = false;
  for (auto& c : m.colliders) {
    if (c->owner != b) continue;
    if (c->object) {
      m.world.removeCollisionObject(c->object.get());
      c->object.reset();
      m.ownedDirty = true;
    }
    c->placed = false;
    c->owner = nullptr;
    m.PurgePairs(c->id);
  }
  // A body coming back starts at rest where its transform then is.
  rb.velocity_ = rb.angularVelocity_ = Vector3();
  rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = Vector3();
  rb.hasMoveTarget_ = rb.hasRotateTarget_ = false;
  rb.proxy_ = nullptr;
  m.structureDirty = true;
  for (WheelCollider* w : m.wheels) w->suspensionLength_ = -1;
  m.staleAabbs.erase(std::remove(m.staleAabbs.begin(), m.staleAabbs.end(), b), m.staleAabbs.end());
  if (b->listed) m.live.erase(std::remove(m.live.begin(), m.live.end(), b), m.live.end());
  auto& list = m.bodies;
  list.erase(std::find(list.begin(), list.end(), b));
  m.bodyPool.Give(b);
}

void PhysicsWorld::AddWheel(WheelCollider& w) {
  if (w.registered_) return;
  w.registered_ = true;
  w.suspensionLength_ = -1;
  impl_->wheels.push_back(&w);
}

void PhysicsWorld::RemoveWheel(WheelCollider& w) {
  if (!w.registered_) return;
  w.registered_ = false;
  auto& list = impl_->wheels;
  list.erase(std::remove(list.begin(), list.end(), &w), list.end());
}

void PhysicsWorld::Sync() { impl_->EnsureSynced(); }

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit* hit) {
  if (direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0) || !origin.isFinite()) return false;
  impl_->EnsureSynced();
  Vector3 dir = direction.normalized();
  float length = std::min(maxDistance, kLongestRay);
  Impl::RayCollector cb(layerMask, false, nullptr);
  impl_->NearestRay(ToBt(origin), ToBt(origin + dir * length), cb);
  if (!cb.best.col) return false;
  if (hit) *hit = impl_->MakeHit(cb.best, origin, dir, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask) {
  std::vector<RaycastHit> out;
  if (direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0) || !origin.isFinite()) return out;
  impl_->EnsureSynced();
  Vector3 dir = direction.normalized();
  float length = std::min(maxDistance, kLongestRay);
  Impl::RayCollector cb(layerMask, true, nullptr);
  impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  for (auto& h : cb.hits) {
    // One hit per collider (a compound may report a collider once per child).
    bool seen = std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.col->col; });
    if (!seen) out.push_back(impl_->MakeHit(h, origin, dir, length));
  }
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask) {
  std::vector<Collider*> out;
  if (!(radius > 0) || !center.isFinite()) return out;
  impl_->EnsureSynced();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  struct Cb : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    int mask;
    std::vector<std::pair<Collider*, float>> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ContactResultCallback::needsCollision(proxy)) return false;
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0) return 0;
      bool probeIs0 = w0->getCollisionObject() == probe;
      ColRec* c = probeIs0 ? Impl::Lookup(w1->getCollisionObject(), index1) : Impl::Lookup(w0->getCollisionObject(), index0);
      if (!c || c->trigger || !Physics::LayerInMask(c->go->layer(), mask)) return 0;
      btVector3 onOther = probeIs0 ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
      float d = (onOther - probe->getWorldTransform().getOrigin()).length();
      for (auto& f : found)
        if (f.first == c->col) {
          f.second = std::min(f.second, d);
          return 0;
        }
      found.emplace_back(c->col, d);
      return 0;
    }
  } cb;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kAllGroups;
  impl_->world.contactTest(&probe, cb);
  std::stable_sort(cb.found.begin(), cb.found.end(), [](auto& a, auto& b) { return a.second < b.second; });
  for (auto& f : cb.found) out.push_back(f.first);
  return out;
}

bool PhysicsWorld::BodyState(const Rigidbody& rb, Vector3* pos, Quaternion* rot, Vector3* vel, Vector3* angVel) const {
  BodyRec* b = Impl::RecOf(rb);
  if (!b) return false;
  const btRigidBody& body = *b->Body();
  const btTransform& frame = body.getWorldTransform();
  // The rotation is worked out of the body's matrix only when it is asked
  // for or needed to place an off-centre centre of mass.
  const bool offCentre = !(rb.centerOfMass == Vector3());
  Quaternion q;
  if (rot || (pos && offCentre)) q = FromBt(frame.getRotation()).normalized();
  if (rot) *rot = q;
  if (pos) {
    *pos = FromBt(frame.getOrigin());
    if (offCentre) *pos -= rb.CentreOffset(q);
  }
  if (vel) *vel = FromBt(body.getLinearVelocity());
  if (angVel) *angVel = FromBt(body.getAngularVelocity());
  return true;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rb, const Vector3* vel, const Vector3* angVel) {
  BodyRec* b = Impl::RecOf(rb);
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->Body();
  if (vel) body.setLinearVelocity(ToBt(*vel) * body.getLinearFactor());
  if (angVel) body.setAngularVelocity(ToBt(*angVel) * body.getAngularFactor());
  body.activate(true);
  impl_->List(*b);
}

void PhysicsWorld::TouchBody(Rigidbody& rb) {
  if (BodyRec* b = Impl::RecOf(rb)) impl_->List(*b);
}

void PhysicsWorld::WakeBody(Rigidbody& rb, bool awake) {
  BodyRec* b = Impl::RecOf(rb);
  if (!b || b->kinematic) return;
  impl_->List(*b);
  if (awake) {
    b->Body()->activate(true);
  } else {
    b->Body()->setLinearVelocity(btVector3(0, 0, 0));
    b->Body()->setAngularVelocity(btVector3(0, 0, 0));
    b->Body()->setActivationState(ISLAND_SLEEPING);
  }
}

bool PhysicsWorld::BodySleeping(const Rigidbody& rb) const {
  BodyRec* b = Impl::RecOf(rb);
  return b && !b->kinematic && b->Body()->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::ApplyImpulse(Rigidbody& rb, const Vector3& impulse, const Vector3& angularImpulse) {
  BodyRec* b = Impl::RecOf(rb);
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->Body();
  body.activate(true);
  impl_->List(*b);
  body.setLinearVelocity(body.getLinearVelocity() + ToBt(impulse) * body.getLinearFactor() * body.getInvMass());
  body.setAngularVelocity(body.getAngularVelocity() +
                          (body.getInvInertiaTensorWorld() * ToBt(angularImpulse)) * body.getAngularFactor());
}

Vector3 PhysicsWorld::InverseInertiaTimes(const Rigidbody& rb, const Vector3& v) const {
  BodyRec* b = Impl::RecOf(rb);
  if (!b) return v / std::max(rb.mass, 1e-4f);
  return FromBt(b->Body()->getInvInertiaTensorWorld() * ToBt(v));
}

}  // namespace eng
