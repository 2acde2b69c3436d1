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
#include <utility>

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
// Counted by hand rather than through a shared pointer: the engine runs on
// one thread, and a one-word handle keeps the component base in half a
// cache line. It also holds the component's first pending delayed call,
// which only delayed calls read, so the component stays that small.
struct Life {
  std::uint32_t refs = 1;
  bool alive = true;
  std::int32_t invokeHead = -1;
};

// A counted handle to a Life record (empty, or one count of it).
class LifeRef {
 public:
  LifeRef() = default;
  LifeRef(std::nullptr_t) {}
  explicit LifeRef(Life* adopted) : life_(adopted) {}
  LifeRef(const LifeRef& o) : life_(o.life_) {
    if (life_) ++life_->refs;
  }
  LifeRef(LifeRef&& o) noexcept : life_(o.life_) { o.life_ = nullptr; }
  LifeRef& operator=(LifeRef o) noexcept {
    std::swap(life_, o.life_);
    return *this;
  }
  ~LifeRef() { reset(); }
  void reset() {
    if (life_ && --life_->refs == 0) delete life_;
    life_ = nullptr;
  }
  Life* get() const { return life_; }
  Life* operator->() const { return life_; }
  Life& operator*() const { return *life_; }
  explicit operator bool() const { return life_ != nullptr; }

 private:
  Life* life_ = nullptr;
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
  const detail::LifeRef& life() const { return life_; }

 protected:
  Object();

 private:
  friend class Engine;
  // Kept small: a component's own fields then start within its first half
  // cache line, which the per-frame call touches anyway.
  detail::LifeRef life_;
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
  detail::LifeRef life_;
};

// Dynamic cast across handles; empty when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace eng
