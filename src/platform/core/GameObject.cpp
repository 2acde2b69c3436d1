// Scene objects: activity, layers and the name/tag searches over the loaded
// scenes. Creation and removal belong to the engine.
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name, bool isTemplate) : engine_(&engine), template_(isTemplate) {
  SetName(std::move(name));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  // An out-of-range number is logged and dropped, so the object keeps the layer it had.
  if (layer < 0 || layer > 31) {
    Log::Error("GameObject '" + name() + "': layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) { engine_->SetActive(*this, active); }

Component& GameObject::AddComponent(const std::string& className) {
  const ClassInfo* info = ClassRegistry::Find(className);
  if (!info) throw std::invalid_argument("unknown component class " + className);
  // The class entry is passed to its own create function because the component is allocated
  // through it; the engine then takes ownership.
  return engine_->AttachComponent(*this, info->create(*info), *info);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
  // Looks up the object's dynamic class, so a component held by a base pointer still attaches
  // under its own entry.
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(*c)));
  if (!info) throw std::logic_error("component class " + TypeName(typeid(*c)) + " is not registered");
  return engine_->AttachComponent(*this, std::move(c), *info);
}

namespace {
GameObject* FirstActive(Transform& t, const std::function<bool(GameObject&)>& pred) {
  GameObject& go = t.gameObject();
  // An inactive object ends the search of its whole branch; its children are not tested.
  if (!go.activeInHierarchy()) return nullptr;
  if (pred(go)) return &go;
  for (Transform* c : t.children())
    if (GameObject* f = FirstActive(*c, pred)) return f;
  return nullptr;
}
}  // namespace

Ref<GameObject> GameObject::Find(const std::string& name) {
  Engine& e = Engine::Get();
  if (name.find('/') != std::string::npos) {
    // One leading slash is dropped, so "/A/B" and "A/B" look up the same path.
    std::string path = name[0] == '/' ? name.substr(1) : name;
    GameObject* go = e.FindByPath(path);
    // An inactive object at the path gives an empty Ref, with no fall-back to the search by plain
    // name.
    return (go && go->activeInHierarchy()) ? Ref<GameObject>(go) : Ref<GameObject>();
  }
  // Depth first, root by root: a match deep under an earlier root wins over a later root itself.
  for (GameObject* root : e.roots())
    if (GameObject* f = FirstActive(root->transform(), [&](GameObject& g) { return g.name() == name; }))
      return Ref<GameObject>(f);
  return {};
}

Ref<GameObject> GameObject::FindWithTag(const std::string& tag) {
  for (GameObject* root : Engine::Get().roots())
    if (GameObject* f = FirstActive(root->transform(), [&](GameObject& g) { return g.tag() == tag; }))
      return Ref<GameObject>(f);
  return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<Ref<GameObject>> out;
  Engine::Get().ForEachObject([&](GameObject& g) {
    // The walk also visits inactive objects, unlike FirstActive, so activity is tested here for
    // each one.
    if (g.activeInHierarchy() && g.tag() == tag) out.emplace_back(&g);
  });
  return out;
}

}  // namespace eng
