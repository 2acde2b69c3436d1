// Template bodies of GameObject and Component look-ups, kept apart so the
// class declarations stay readable. Included from GameObject.h only.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

namespace eng {

namespace detail {
// `c` as a T, or null. Which classes are a T is learnt once per class, so
// look-ups on every frame cost a table read instead of a walk of the type
// hierarchy.
template <class T>
T* As(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
    static std::int8_t known[kMaxClasses] = {};  // 0 not yet asked, 1 a T, -1 not
    const std::uint16_t i = c->classIndex();
    if (i == 0) return dynamic_cast<T*>(c);
    if (known[i] == 0) known[i] = dynamic_cast<T*>(c) ? 1 : -1;
    return known[i] > 0 ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

template <class T>
T* FirstOf(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (!c->alive()) continue;
    if (auto* t = As<T>(c.get())) return t;
  }
  return nullptr;
}
template <class T>
T* FirstInChildren(const GameObject& go, bool includeInactive) {
  if (!includeInactive && !go.activeInHierarchy() && !go.isTemplate()) return nullptr;
  if (T* t = FirstOf<T>(go)) return t;
  for (Transform* child : go.transform().children()) {
    if (T* t = FirstInChildren<T>(child->gameObject(), includeInactive)) return t;
  }
  return nullptr;
}
template <class T>
void AllInChildren(const GameObject& go, bool includeInactive, std::vector<Ref<T>>& out) {
  if (!includeInactive && !go.activeInHierarchy() && !go.isTemplate()) return;
  for (const auto& c : go.components()) {
    if (!c->alive()) continue;
    if (auto* t = As<T>(c.get())) out.emplace_back(t);
  }
  for (Transform* child : go.transform().children()) AllInChildren<T>(child->gameObject(), includeInactive, out);
}
}  // namespace detail

template <class T>
Ref<T> GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, GameObject>) {
    return Ref<T>(const_cast<GameObject*>(this));
  } else {
    return Ref<T>(detail::FirstOf<T>(*this));
  }
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
  std::vector<Ref<T>> out;
  for (const auto& c : components_) {
    if (!c->alive()) continue;
    if (auto* t = detail::As<T>(c.get())) out.emplace_back(t);
  }
  return out;
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
  return Ref<T>(detail::FirstInChildren<T>(*this, includeInactive));
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Ref<T>> out;
  detail::AllInChildren<T>(*this, includeInactive, out);
  return out;
}

template <class T>
Ref<T> GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    if (!go.activeInHierarchy() && !go.isTemplate()) continue;
    if (T* found = detail::FirstOf<T>(go)) return Ref<T>(found);
  }
  return {};
}

template <class T>
Ref<T> Component::GetComponent() const { return gameObject().GetComponent<T>(); }
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::GetComponentInParent() const { return gameObject().GetComponentInParent<T>(); }

}  // namespace eng
