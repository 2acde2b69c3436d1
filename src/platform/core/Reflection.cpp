// The registries behind reflection: every component class and every asset
// kind, filled by static registration before main runs.
#include "platform/core/Reflection.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/core/Component.h"

namespace eng {

const FieldInfo* ClassInfo::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ClassInfo::FindOp(const std::string& n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

namespace {
struct Registry {
  // Stable addresses: ClassInfo pointers are kept by every component.
  std::map<std::string, std::unique_ptr<ClassInfo>> byName;
  std::unordered_map<std::type_index, ClassInfo*> byType;
  // Lookups by name (every component of a scene file) hash instead of
  // walking the ordered map; the map keeps the listing order.
  std::unordered_map<std::string, ClassInfo*> byNameHashed;
};
Registry& Classes() {
  static Registry r;
  return r;
}
std::map<std::string, AssetRegistry::Loader>& Kinds() {
  static std::map<std::string, AssetRegistry::Loader> k;
  return k;
}
}  // namespace

namespace detail {
const ClassInfo* classTable[kMaxClasses] = {};
}  // namespace detail

ClassInfo& ClassRegistry::Add(ClassInfo info) {
  auto& r = Classes();
  auto owned = std::make_unique<ClassInfo>(std::move(info));
  ClassInfo* p = owned.get();
  if (r.byName.count(p->name)) throw std::logic_error("component class " + p->name + " registered twice");
  const std::size_t index = r.byName.size() + 1;
  if (index >= detail::kMaxClasses) throw std::logic_error("too many component classes at " + p->name);
  p->index = static_cast<std::uint16_t>(index);
  detail::classTable[index] = p;
  r.byType[p->type] = p;
  r.byNameHashed[p->name] = p;
  r.byName[p->name] = std::move(owned);
  return *p;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) {
  auto& r = Classes();
  auto it = r.byNameHashed.find(name);
  return it == r.byNameHashed.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  auto& r = Classes();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> out;
  for (const auto& [name, info] : Classes().byName) out.push_back(info.get());
  return out;
}

void AssetRegistry::AddKind(const std::string& kind, Loader loader) { Kinds()[kind] = std::move(loader); }

const AssetRegistry::Loader* AssetRegistry::Find(const std::string& kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : &it->second;
}

void ReflectComponentBase(ClassInfo& info) {
  // "enabled" is set through SetEnabled so lifecycle calls stay right; spawned
  // copies take the flag over directly in the engine.
  FieldInfo f;
  f.name = "enabled";
  f.type = FieldType::Custom;
  f.customRead = [](Component& c, const std::string& json) -> std::string {
    if (json == "true") c.SetEnabled(true);
    else if (json == "false") c.SetEnabled(false);
    else return "expected true or false";
    return "";
  };
  f.copy = [](Component&, const Component&) {};
  info.fields.push_back(std::move(f));
}

}  // namespace eng
