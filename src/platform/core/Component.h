// A component is a piece of behaviour or data on a scene object. The engine
// calls its lifecycle hooks only while it is live (enabled, and its object
// active in the hierarchy); delayed calls by name and routines are started
// from here. Hooks are public so the engine can see which ones a class
// overrides, and so that engine-internal components use the same ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ClassInfo;

namespace detail {
// Every registered class by its index; a component keeps the two-byte index
// rather than a pointer so the base stays within 32 bytes.
inline constexpr std::size_t kMaxClasses = 4096;
extern const ClassInfo* classTable[kMaxClasses];
}  // namespace detail

class Component : public Object {
 public:
  ~Component() override;

  // Components come from pools of equal-sized slots, one pool per class (the
  // placement form names the class), so the components of one class, made
  // one after another, lie one after another in memory and a frame's calls
  // over them walk it in order. The plain form pools by size.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const ClassInfo& info);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void* p, const ClassInfo& info) noexcept;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  const ClassInfo& classInfo() const { return *detail::classTable[classIndex_]; }
  // Position of its class in the registry; 0 before it is attached.
  std::uint16_t classIndex() const { return classIndex_; }
  const std::string& className() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isLive() const { return live_; }
  // Its start call has run (it runs before the first per-frame call).
  bool hasStarted() const { return started_; }

  template <class T> Ref<T> GetComponent() const;
  template <class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T> Ref<T> GetComponentInParent() const;

  // Delayed call of this component's operation `name` after `seconds` of game
  // time. Delivered even if the component is disabled or its object
  // deactivated meanwhile; dropped only when the component is removed.
  void Invoke(const std::string& name, float seconds);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

  // Starts a routine owned by this component. It runs at once up to its first
  // wait, and ends when the object is removed or deactivated.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  // Contact hooks, called by the physics layer after each physics step.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // Called by a colliding particle system on its own object, once per
  // particle update per object hit.
  virtual void OnParticleCollision(GameObject& /*other*/) {}

 protected:
  Component();

 private:
  friend class Engine;
  friend class GameObject;
  // Laid out to fill the base's tail and end at 32 bytes, so a class with
  // two words of its own fills a 48-byte slot and a frame's walk over a
  // class touches three cache lines for every four components.
  std::uint16_t classIndex_ = 0;  // 0: none
  bool enabled_ : 1 = true;
  bool live_ : 1 = false;
  bool awoken_ : 1 = false;
  bool started_ : 1 = false;
  bool startQueued_ : 1 = false;
  bool destroyed_ : 1 = false;
  bool inUpdateList_ : 1 = false;
  GameObject* object_ = nullptr;
};

}  // namespace eng
