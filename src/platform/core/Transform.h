// Position, rotation and scale of a scene object, its parent and its ordered
// children. World values are cached and recomputed lazily; a change stamp
// tells the physics layer when code moved an object.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

template <class C> class ClassBuilder;

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform();
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f, Vector3::up())); }

  // Hierarchy. A null parent makes this a root object.
  Transform* parent() const { return parent_; }
  Transform& root();
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Child n in order; throws MissingReference when there is none.
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Child by name, or by a path of names separated by '/'; null when absent.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& ancestor) const;
  void DetachChildren();

  void Translate(const Vector3& v, Space space = Space::Self);
  void Rotate(const Vector3& euler, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 InverseTransformVector(const Vector3& v) const;
  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  // Raised on every change of this transform or an ancestor's.
  std::uint64_t changeStamp() const { return stamp_; }
  // Raised on every change of any transform (lets physics queries skip a
  // full scan when nothing moved).
  static std::uint64_t anyChangeStamp();

  static void Reflect(ClassBuilder<Transform>& r);

 private:
  friend class Engine;
  friend class GameObject;
  void MarkDirty();
  void UpdateWorld() const;

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t stamp_ = 1;

  mutable bool dirty_ = true;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_{1, 1, 1};
  mutable Matrix4x4 matrix_{};
};

}  // namespace eng
