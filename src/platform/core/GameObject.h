// A scene object: name, tag, layer, active flag, a transform and an ordered
// list of components. Objects are created and owned by the engine; game code
// holds them through Ref handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace eng {

class Engine;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Templates are prototypes kept out of the world; they are never live.
  bool isTemplate() const { return template_; }
  Engine& engine() const { return *engine_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  Component& AddComponent(const std::string& className);

  template <class T> Ref<T> GetComponent() const;
  template <class T> std::vector<Ref<T>> GetComponents() const;
  template <class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> Ref<T> GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // First active object with this name anywhere in the loaded scenes.
  static Ref<GameObject> Find(const std::string& name);
  static Ref<GameObject> FindWithTag(const std::string& tag);
  static std::vector<Ref<GameObject>> FindGameObjectsWithTag(const std::string& tag);

 private:
  std::string name_;
  friend class Engine;
  GameObject(Engine& engine, std::string name, bool isTemplate);
  Component& Attach(std::unique_ptr<Component> c);

  Engine* engine_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool destroyed_ = false;
  bool surviveLoad_ = false;
  bool asleep_ = false;  // created inside a load batch, not woken yet
  std::uint32_t ownedAt_ = 0;  // its place in the engine's list of owned objects
};

}  // namespace eng

#include "platform/core/GameObjectImpl.h"
