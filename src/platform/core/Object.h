// Base of everything that lives in a scene (objects and components) and the
// weak handle `Ref<T>` through which game code refers to them. A handle tests
// false once its target is removed; using an empty handle throws
// MissingReference, which the engine catches around each engine call so one
// missing scene item stops one operation and never the game.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace eng {

// Thrown when code uses a reference that was never set or whose target was
// removed. The engine logs it with the component and the call it stopped.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Readable class name of a type, for log lines ("Transform", "GameManager").
std::string TypeName(const std::type_info& info);

namespace detail {
// Shared by an object and every handle to it; cleared when it is removed.
struct Life {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A scene object's name; components have none of their own (empty).
  virtual const std::string& name() const;
  std::uint64_t instanceId() const { return id_; }
  bool alive() const { return life_->alive; }
  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  Object();

 private:
  friend class Engine;
  // Kept small: a component's own fields then start in its first cache line,
  // which the per-frame call touches anyway.
  std::shared_ptr<detail::Life> life_;
  std::uint32_t id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->life() : nullptr) {}
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->life() : nullptr) {}

  explicit operator bool() const { return ptr_ != nullptr && life_ && life_->alive; }
  // The target, or nullptr when unset or removed.
  T* get() const { return *this ? ptr_ : nullptr; }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  T& Checked() const {
    if (!*this) throw MissingReference(TypeName(typeid(T)) + " reference is not set or was removed");
    return *ptr_;
  }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  template <class U>
  bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

// Dynamic cast across handles; empty when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace eng
