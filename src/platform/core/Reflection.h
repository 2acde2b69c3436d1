// One reflection list per component class: its fields (what a scene file may
// set and what a spawned copy carries over) and its operations callable by
// name (buttons, delayed calls, animation events, host messages). Scene
// loading, spawning, delayed calls and any inspector all read this one list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace eng {

class Component;
class GameObject;
class Transform;

enum class FieldType { Bool, Int, Float, String, Vector2, Vector3, Quaternion, Color, Ref, Asset, Custom };

// Argument of an operation called by name: none, or one fixed value.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, Object*>;
enum class ArgType { None, Int, Float, Bool, String, Object };

// Type-erased access to one field of one component; the typed side lives in
// the templates below, the scene loader only switches on `type`.
struct FieldInfo {
  std::string name;
  FieldType type = FieldType::Int;
  bool isList = false;
  std::string targetType;   // Ref: class name of the target; Asset: asset kind
  std::string annotation;   // shown by an inspector, ignored by the game
  std::function<void*(Component&)> address;
  std::function<void(Component& dst, const Component& src)> copy;
  // Ref fields: number of slots, resize (lists), read and write slot i.
  std::function<size_t(void* field)> refCount;
  std::function<void(void* field, size_t n)> refResize;
  std::function<Object*(void* field, size_t i)> refGet;
  // Sets slot i to the object/component; false when it has the wrong type.
  std::function<bool(void* field, size_t i, GameObject* object, Component* component)> refSet;
  // Asset fields: slot count / resize / assign a loaded asset.
  std::function<void(void* field, size_t i, std::shared_ptr<void> asset)> assetSet;
  // Custom fields: read from JSON text; returns an error message or "".
  std::function<std::string(Component&, const std::string& json)> customRead;
};

struct OpInfo {
  std::string name;
  ArgType arg = ArgType::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct ClassInfo {
  std::string name;
  int executionOrder = 0;
  std::uint16_t index = 0;  // position in detail::classTable, from 1
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>(const ClassInfo&)> create;
  std::function<bool(const Component*)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false;
  // Call one per-frame hook on `n` consecutive entries of a call list, all
  // of exactly this class, with direct (not virtual) calls, each guarded
  // like any engine call. The entries are items[0..n), or, where `items` is
  // null, the components that lie `stride` bytes apart from address `first`
  // on (the walk then reads the components alone, not the list). `dirty` is
  // read before each: once set, components that stopped being live during
  // the pass are skipped.
  using HookRun = void (*)(Component* const* items, std::uintptr_t first, std::size_t stride, std::size_t n,
                           const bool& dirty, const char* call);
  HookRun runUpdate = nullptr, runFixedUpdate = nullptr, runLateUpdate = nullptr;
  // Engine-internal classes that scene files may not add by hand.
  bool internal = false;

  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
};

// Registry of every component class, by name and by C++ type.
class ClassRegistry {
 public:
  static ClassInfo& Add(ClassInfo info);
  static const ClassInfo* Find(const std::string& name);
  static const ClassInfo* Find(std::type_index type);
  static std::vector<const ClassInfo*> All();
};

// Asset kinds (meshes, materials, clips, sprites...) resolve a JSON value in a
// scene file (a name or an inline description) into a shared asset.
class AssetRegistry {
 public:
  using Loader = std::function<std::shared_ptr<void>(const std::string& json, std::string& error)>;
  static void AddKind(const std::string& kind, Loader loader);
  static const Loader* Find(const std::string& kind);
};

// Each asset type names its kind: `static constexpr const char* kAssetKind = "Mesh";`.
template <class T>
struct AssetKindOf {
  static constexpr const char* value = T::kAssetKind;
};

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Elem = T; };

template <class T>
constexpr FieldType ScalarType() {
  if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
  else if constexpr (std::is_same_v<T, int>) return FieldType::Int;
  else if constexpr (std::is_same_v<T, float>) return FieldType::Float;
  else if constexpr (std::is_same_v<T, std::string>) return FieldType::String;
  else if constexpr (std::is_same_v<T, Vector2>) return FieldType::Vector2;
  else if constexpr (std::is_same_v<T, Vector3>) return FieldType::Vector3;
  else if constexpr (std::is_same_v<T, Quaternion>) return FieldType::Quaternion;
  else if constexpr (std::is_same_v<T, Color>) return FieldType::Color;
  else if constexpr (std::is_enum_v<T> && sizeof(T) == sizeof(int)) return FieldType::Int;
  else if constexpr (IsRef<T>::value) return FieldType::Ref;
  else if constexpr (IsShared<T>::value) return FieldType::Asset;
  else static_assert(sizeof(T) == 0, "unsupported field type");
}

// Assigns a scene object or component to a Ref<T> slot, converting an object
// to its component of type T the way a scene reference to an object does.
template <class T>
bool AssignRef(Ref<T>& slot, GameObject* object, Component* component);

template <class Arg>
constexpr ArgType ArgTypeOf() {
  using A = std::remove_cvref_t<Arg>;
  if constexpr (std::is_same_v<A, int>) return ArgType::Int;
  else if constexpr (std::is_same_v<A, float>) return ArgType::Float;
  else if constexpr (std::is_same_v<A, bool>) return ArgType::Bool;
  else if constexpr (std::is_same_v<A, std::string>) return ArgType::String;
  else return ArgType::Object;
}

template <class Arg>
decltype(auto) ArgValue(const OpArg& a);
}  // namespace detail

// Handed to `C::Reflect`; records fields and operations of class C.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class M, class Owner>
  ClassBuilder& Field(const std::string& name, M Owner::*member, std::string annotation = {});

  // Field read by custom code from JSON text (engine-internal use).
  template <class M, class Owner>
  ClassBuilder& CustomField(const std::string& name, M Owner::*member,
                            std::function<std::string(C&, const std::string& json)> read);

  template <class Owner>
  ClassBuilder& Op(const std::string& name, void (Owner::*fn)()) {
    info_.ops.push_back({name, ArgType::None, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class Owner, class Arg>
  ClassBuilder& Op(const std::string& name, void (Owner::*fn)(Arg)) {
    info_.ops.push_back({name, detail::ArgTypeOf<Arg>(), [fn](Component& c, const OpArg& a) {
                           (static_cast<C&>(c).*fn)(detail::ArgValue<Arg>(a));
                         }});
    return *this;
  }

 private:
  ClassInfo& info_;
};

}  // namespace eng
