// Template bodies of the engine: module look-up, guarded hook calls, object
// searches, and component registration. Included from Engine.h only.
#pragma once

#include <algorithm>

namespace eng {

// Each module class's place in every engine's table of modules, handed out
// on first use. Every query, input read and body call asks for its module,
// so finding one is an index, not a search.
template <class M>
std::size_t Engine::ModuleSlot() {
  static const std::size_t slot = NewModuleSlot();
  return slot;
}

template <class M>
M& Engine::Module() {
  if (M* m = FindModule<M>()) [[likely]]
    return *m;
  return AddModule<M>();
}

// Out of line, so that Module() above stays small enough to inline.
template <class M>
[[gnu::noinline]] M& Engine::AddModule() {
  auto module = std::make_unique<M>(*this);
  M& ref = *module;
  const std::size_t slot = ModuleSlot<M>();
  if (moduleSlots_.size() <= slot) moduleSlots_.resize(slot + 1, nullptr);
  moduleSlots_[slot] = &ref;
  modules_.push_back(std::move(module));
  orderedModules_.push_back(&ref);
  std::stable_sort(orderedModules_.begin(), orderedModules_.end(),
                   [](EngineModule* a, EngineModule* b) { return a->order() < b->order(); });
  return ref;
}

template <class M>
M* Engine::FindModule() const {
  const std::size_t slot = ModuleSlot<M>();
  return slot < moduleSlots_.size() ? static_cast<M*>(moduleSlots_[slot]) : nullptr;
}

template <class F>
void Engine::SafeCall(Component& c, const char* call, F&& fn) {
  try {
    fn();
  } catch (const MissingReference& e) {
    ReportError(&c, call, e.what(), true);
  } catch (const std::exception& e) {
    ReportError(&c, call, e.what(), false);
  }
}

template <class T>
Ref<T> Engine::FindObjectOfType(bool includeInactive) const {
  struct Search {
    bool includeInactive;
    T* found = nullptr;
  } search{includeInactive};
  VisitObjects(
      [](GameObject& go, void* context) {
        auto& s = *static_cast<Search*>(context);
        if (!s.includeInactive && !go.activeInHierarchy()) return false;
        s.found = detail::FirstOf<T>(go);
        return s.found != nullptr;
      },
      &search);
  return Ref<T>(search.found);
}

template <class T>
std::vector<Ref<T>> Engine::FindObjectsOfType(bool includeInactive) const {
  struct Search {
    bool includeInactive;
    std::vector<Ref<T>> out;
  } search{includeInactive, {}};
  VisitObjects(
      [](GameObject& go, void* context) {
        auto& s = *static_cast<Search*>(context);
        if (!s.includeInactive && !go.activeInHierarchy()) return false;
        for (const auto& c : go.components())
          if (auto* t = detail::As<T>(c.get()); t && c->alive()) s.out.emplace_back(t);
        return false;
      },
      &search);
  return std::move(search.out);
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(T)));
  if (!info) throw std::logic_error("component class " + TypeName(typeid(T)) + " is not registered");
  std::unique_ptr<T> c(new (*info) T(std::forward<Args>(args)...));
  T& ref = *c;
  engine_->AttachComponent(*this, std::move(c), *info);
  return ref;
}

// ---- reflection templates ----

namespace detail {
template <class T>
bool AssignRef(Ref<T>& slot, GameObject* object, Component* component) {
  if constexpr (std::is_same_v<T, GameObject>) {
    if (!object && component) object = &component->gameObject();
    slot = Ref<T>(object);
    return object != nullptr;
  } else {
    if (component) {
      if (T* t = dynamic_cast<T*>(component)) {
        slot = Ref<T>(t);
        return true;
      }
      return false;
    }
    if (!object) {
      slot.Reset();
      return true;
    }
    Ref<T> found = object->GetComponent<T>();
    if (!found) return false;
    slot = found;
    return true;
  }
}

template <class Arg>
decltype(auto) ArgValue(const OpArg& a) {
  using A = std::remove_cvref_t<Arg>;
  if constexpr (std::is_same_v<A, int> || std::is_same_v<A, bool> || std::is_same_v<A, std::string>) {
    return std::get<A>(a);
  } else if constexpr (std::is_same_v<A, float>) {
    if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return static_cast<float>(std::get<float>(a));  // one return type with the int case
  } else if constexpr (IsRef<A>::value) {
    using T = typename IsRef<A>::Target;
    Object* o = std::get<Object*>(a);
    A r;
    if (auto* go = dynamic_cast<GameObject*>(o)) AssignRef<T>(r, go, nullptr);
    else if (auto* c = dynamic_cast<Component*>(o)) AssignRef<T>(r, nullptr, c);
    return r;
  } else {
    static_assert(std::is_pointer_v<A>, "operation argument must be int, float, bool, string, Ref<T> or T*");
    using T = std::remove_pointer_t<A>;
    Ref<T> r = ArgValue<Ref<T>>(a);
    return r.get();
  }
}

// Element type of a list field, or the field's own type.
template <class M> struct ElemOf { using type = M; };
template <class T, class A> struct ElemOf<std::vector<T, A>> { using type = T; };

template <class C, class M, class Owner>
void FillField(FieldInfo& f, M Owner::*member) {
  static_assert(std::is_base_of_v<Owner, C>, "field must belong to the class or a base");
  f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
  f.copy = [member](Component& dst, const Component& src) {
    static_cast<C&>(dst).*member = static_cast<const C&>(src).*member;
  };
  using Elem = typename ElemOf<M>::type;
  f.isList = IsVector<M>::value && !std::is_same_v<M, std::string>;
  if constexpr (IsVector<M>::value && std::is_same_v<Elem, bool>) {
    static_assert(sizeof(M) == 0, "use std::vector<int> instead of std::vector<bool>");
  }
  f.type = ScalarType<Elem>();
  if constexpr (IsRef<Elem>::value) {
    using T = typename IsRef<Elem>::Target;
    f.targetType = TypeName(typeid(T));
    if constexpr (IsVector<M>::value) {
      f.refCount = [](void* p) { return static_cast<M*>(p)->size(); };
      f.refResize = [](void* p, size_t n) { static_cast<M*>(p)->resize(n); };
      f.refGet = [](void* p, size_t i) -> Object* { return (*static_cast<M*>(p))[i].get(); };
      f.refSet = [](void* p, size_t i, GameObject* o, Component* c) {
        return AssignRef<T>((*static_cast<M*>(p))[i], o, c);
      };
    } else {
      f.refCount = [](void*) { return size_t{1}; };
      f.refResize = [](void*, size_t) {};
      f.refGet = [](void* p, size_t) -> Object* { return static_cast<M*>(p)->get(); };
      f.refSet = [](void* p, size_t, GameObject* o, Component* c) { return AssignRef<T>(*static_cast<M*>(p), o, c); };
    }
  } else if constexpr (IsShared<Elem>::value) {
    using T = typename IsShared<Elem>::Target;
    f.targetType = AssetKindOf<std::remove_const_t<T>>::value;
    if constexpr (IsVector<M>::value) {
      f.refResize = [](void* p, size_t n) { static_cast<M*>(p)->resize(n); };
      f.assetSet = [](void* p, size_t i, std::shared_ptr<void> a) {
        (*static_cast<M*>(p))[i] = std::static_pointer_cast<T>(a);
      };
    } else {
      f.refResize = [](void*, size_t) {};
      f.assetSet = [](void* p, size_t, std::shared_ptr<void> a) { *static_cast<M*>(p) = std::static_pointer_cast<T>(a); };
    }
  }
}
}  // namespace detail

template <class C>
template <class M, class Owner>
ClassBuilder<C>& ClassBuilder<C>::Field(const std::string& name, M Owner::*member, std::string annotation) {
  FieldInfo f;
  f.name = name;
  f.annotation = std::move(annotation);
  detail::FillField<C>(f, member);
  info_.fields.push_back(std::move(f));
  return *this;
}

template <class C>
template <class M, class Owner>
ClassBuilder<C>& ClassBuilder<C>::CustomField(const std::string& name, M Owner::*member,
                                               std::function<std::string(C&, const std::string& json)> read) {
  FieldInfo f;
  f.name = name;
  f.type = FieldType::Custom;
  f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
  f.copy = [member](Component& dst, const Component& src) {
    static_cast<C&>(dst).*member = static_cast<const C&>(src).*member;
  };
  f.customRead = [read](Component& c, const std::string& json) { return read(static_cast<C&>(c), json); };
  info_.fields.push_back(std::move(f));
  return *this;
}

void ReflectComponentBase(ClassInfo& info);

namespace detail {
enum class Hook { Update, FixedUpdate, LateUpdate };

// One guarded region for the whole stretch: a call that throws is reported
// and the loop resumes with the next component, as if each call had its own
// guard, without a handler set up per call.
template <class T, Hook H, class At>
inline void RunStretch(At at, std::size_t n, const bool& dirty, const char* call) {
  std::size_t i = 0;
  while (i < n) {
    try {
      for (; i < n; ++i) {
        Component* c = at(i);
        if (dirty && !(c->isLive() && c->hasStarted())) continue;
        T& t = static_cast<T&>(*c);
        // Qualified calls: the class is known exactly, so no virtual dispatch.
        if constexpr (H == Hook::Update) t.T::Update();
        else if constexpr (H == Hook::FixedUpdate) t.T::FixedUpdate();
        else t.T::LateUpdate();
      }
    } catch (const MissingReference& e) {
      Engine::ReportError(at(i++), call, e.what(), true);
    } catch (const std::exception& e) {
      Engine::ReportError(at(i++), call, e.what(), false);
    }
  }
}

// Each class's loop starts near the top of a cache line: a short loop whose
// last bytes end a line runs up to half again slower on some cores, which
// made one build's dispatch slower than another's for the same code.
template <class T, Hook H>
[[gnu::aligned(64)]] void RunHook(Component* const* items, std::uintptr_t first, std::size_t stride, std::size_t n,
                                  const bool& dirty, const char* call) {
  if (items) RunStretch<T, H>([items](std::size_t i) { return items[i]; }, n, dirty, call);
  else RunStretch<T, H>([first, stride](std::size_t i) { return reinterpret_cast<Component*>(first + i * stride); },
                        n, dirty, call);
}
}  // namespace detail

// Registers component class T under `name` with its execution order; T has
// `static void Reflect(ClassBuilder<T>&)`.
template <class T>
bool RegisterComponent(const char* name, int executionOrder, bool internal = false) {
  ClassInfo info;
  info.name = name;
  info.executionOrder = executionOrder;
  info.type = std::type_index(typeid(T));
  info.internal = internal;
  info.create = [](const ClassInfo& self) { return std::unique_ptr<Component>(new (self) T()); };
  info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  info.runUpdate = &detail::RunHook<T, detail::Hook::Update>;
  info.runFixedUpdate = &detail::RunHook<T, detail::Hook::FixedUpdate>;
  info.runLateUpdate = &detail::RunHook<T, detail::Hook::LateUpdate>;
  ReflectComponentBase(info);
  ClassBuilder<T> builder(info);
  T::Reflect(builder);
  ClassRegistry::Add(std::move(info));
  return true;
}

// Reflects a base class's fields and operations into a derived class.
template <class Base, class C>
void InheritReflection(ClassBuilder<C>& builder) {
  static_assert(std::is_base_of_v<Base, C>);
  Base::Reflect(reinterpret_cast<ClassBuilder<Base>&>(builder));
}

}  // namespace eng

// In the class's .cpp: ENG_COMPONENT(GameManager, -100)
#define ENG_COMPONENT(Class, Order) \
  static const bool eng_registered_##Class [[maybe_unused]] = ::eng::RegisterComponent<Class>(#Class, Order)
#define ENG_INTERNAL_COMPONENT(Class, Order) \
  static const bool eng_registered_##Class [[maybe_unused]] = ::eng::RegisterComponent<Class>(#Class, Order, true)
