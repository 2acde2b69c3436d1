// Transform math and hierarchy. World values are derived from the parent
// chain on demand and cached until this transform or an ancestor changes.
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/StructureStamp.h"

namespace eng {

// Keeps the local position, rotation and scale as the source and derives the world values from
// them through the parents. Changes end in MarkDirty, which pushes a dirty flag and new stamps
// down the tree, while the world getters call UpdateWorld, which pulls fresh values from the
// parents when asked. SetPosition and SetRotation convert into the parent's space and go through
// the local setters. Code that writes a local field directly must call MarkDirty afterwards, or
// stale world values stay cached in the whole subtree.
Transform::Transform() = default;
Transform::~Transform() = default;

void Transform::Reflect(ClassBuilder<Transform>&) {}

namespace {
// Both counters start at 1 and only rise, so a reader that remembers 0 finds a difference at its
// first comparison.
std::uint64_t g_anyChange = 1;
std::uint64_t g_structure = 1;
}  // namespace

std::uint64_t Transform::anyChangeStamp() { return g_anyChange; }
std::uint64_t StructureStamp() { return g_structure; }
void NoteStructureChange() { ++g_structure; }

// Goes through the whole subtree even where a child is already dirty, because the child's stamp
// must still rise for this change. A transform with three childless children raises g_anyChange by
// 4.
void Transform::MarkDirty() {
  dirty_ = true;
  ++stamp_;
  ++g_anyChange;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    // Asking the parent for its matrix updates the parent first, so the recursion climbs only as
    // far as the first ancestor that is not dirty.
    matrix_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = parent_->rotation() * localRotation_;
    // Scales multiply per axis: a local x scale of 3 under a parent of 2 gives 6.
    worldScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
  } else {
    matrix_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldPosition_ = matrix_.GetPosition();
  dirty_ = false;
}

// Setting the value a transform already has changes nothing: no dirtiness
// down its tree and no new stamp, so nothing downstream (world caches,
// physics sync) redoes work for it.
void Transform::SetLocalPosition(const Vector3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  // The stored rotation handed back is left as it is, not normalised again.
  if (q == localRotation_) return;
  const Quaternion n = q.normalized();
  // Catches a rotation that differs from the stored one only in length, which the test before
  // normalising lets through.
  if (n == localRotation_) return;
  localRotation_ = n;
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}
// The reference points at the cached matrix, whose contents are replaced by the first recompute
// after a change. Copy it to keep the value of this moment.
const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return matrix_;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left. Under a parent
  // turned 30 degrees about y, a wanted 90 about y is stored as 60.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}
// Both at once mark the tree dirty once.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  const Vector3 pos = parent_ ? parent_->InverseTransformPoint(p) : p;
  const Quaternion local = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  const Quaternion rot = local == localRotation_ ? local : local.normalized();
  // Returns only when neither part changed; a change in one is enough to store both.
  if (pos == localPosition_ && rot == localRotation_) return;
  localPosition_ = pos;
  localRotation_ = rot;
  MarkDirty();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// The walk starts at this transform, so it counts as its own child. SetParent relies on that to
// refuse parenting an object to itself as well as to a descendant.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Transform: cannot parent '" + gameObject().name() + "' under its own child '" +
               parent->gameObject().name() + "'");
    return;
  }
  // World values are read before Reparent, while the old parent chain still defines them.
  Vector3 wp = position(), ws = lossyScale();
  Quaternion wr = rotation();
  gameObject().engine().Reparent(*this, parent);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // A zero parent scale cannot be divided out, so that axis takes the world scale as it was.
    // Otherwise a world scale of 6 under a parent of 2 becomes 3.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // Needed even after the setters above: they do nothing when the local values happen to match,
  // localScale_ is written directly, and the new parent alone changes the world values.
  MarkDirty();
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw MissingReference("child " + std::to_string(index) + " of '" + gameObject().name() + "' does not exist (it has " +
                           std::to_string(childCount()) + ")");
  return *children_[static_cast<size_t>(index)];
}

// Takes one name per round: "a/b" looks for "a" here, then for "b" below it. The first child of a
// name wins and later ones of the same name are not tried, even if the rest of the path exists
// only there. An empty path or a trailing slash looks for a child with an empty name.
Transform* Transform::Find(const std::string& path) const {
  const Transform* t = this;
  size_t start = 0;
  while (t && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    t = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = gameObject().engine().roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (&roots[i]->transform() == this) return static_cast<int>(i);
    return 0;
  }
  const auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the erase, so the index is the final place in the list: with four children, 9
  // becomes 3, the last place. Order does not affect world values, so nothing is marked dirty.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  NoteStructureChange();
}

void Transform::DetachChildren() {
  // A copy, because reparenting takes each child out of children_ during the loop.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::Translate(const Vector3& v, Space space) {
  // Only the rotation is applied to a Self step, so scale does not stretch the distance moved.
  SetPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(const Vector3& euler, Space space) {
  Quaternion q = Quaternion::Euler(euler);
  // Multiplying on the right turns about the object's own axes; the World case multiplies on the
  // left to turn about the world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
  else SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the point: 180 degrees about y through the origin takes (2, 0, 0) to
  // (-2, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation stays as
  // it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return localToWorldMatrix().inverse().MultiplyVector(v);
}

ENG_INTERNAL_COMPONENT(Transform, 0);

}  // namespace eng
