// Scene-file bindings from interface elements to component operations: the
// JSON reader (checking what can be checked at load) and the call at run time.
// Targets stay paths until the call so copies and late-spawned targets work.
#include "platform/ui/UIBinding.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

// Supplies the wording for the argument messages in ReadOne. The return after the switch is
// reached only by a value outside the listed cases.
const char* ArgTypeName(ArgType t) {
  switch (t) {
    case ArgType::None: return "no argument";
    case ArgType::Int: return "an int";
    case ArgType::Float: return "a float";
    case ArgType::Bool: return "a bool";
    case ArgType::String: return "a string";
    case ArgType::Object: return "an object";
  }
  return "?";
}

// An int also fits a Float operation, because JSON "arg": 1 is read as an int. Nothing fits
// Object, since a scene file has no way to write one.
bool ArgFits(ArgType want, const OpArg& a) {
  switch (want) {
    case ArgType::None: return std::holds_alternative<std::monostate>(a);
    case ArgType::Int: return std::holds_alternative<int>(a);
    case ArgType::Float: return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
    case ArgType::Bool: return std::holds_alternative<bool>(a);
    case ArgType::String: return std::holds_alternative<std::string>(a);
    case ArgType::Object: return false;
  }
  return false;
}

// "/A/B|Class" gives "/A/B" and "Class". Without a bar, find returns npos, so the whole path
// becomes the object part and the class part is empty.
void SplitPath(const std::string& path, std::string& objectPart, std::string& classPart) {
  size_t bar = path.find('|');
  objectPart = path.substr(0, bar);
  classPart = bar == std::string::npos ? std::string() : path.substr(bar + 1);
}

// Returns "" on success, otherwise the reason. On failure b may be half filled, so the caller must
// drop it.
std::string ReadOne(const nlohmann::json& j, UIBinding& b) {
  if (!j.is_object()) return "each binding must be an object {\"target\", \"op\", \"arg\"}";
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "op" && it.key() != "arg") return "unknown key \"" + it.key() + "\"";
  // The contains test has to come first: operator[] on a const json must not be given a missing
  // key.
  if (!j.contains("op") || !j["op"].is_string() || j["op"].get<std::string>().empty())
    return "\"op\" must name an operation";
  b.op = j["op"].get<std::string>();
  if (j.contains("target") && !j["target"].is_null()) {
    if (!j["target"].is_string()) return "\"target\" must be a reference string";
    std::string t = j["target"].get<std::string>();
    if (t.size() < 2 || t[0] != '@') return "\"target\" must be a reference such as \"@/Path|Class\"";
    t = t.substr(1);
    std::string obj, cls;
    SplitPath(t, obj, cls);
    // "@/A/B" and "@./Child" pass, while a bare "@Child" is refused. These forms match the
    // branches of ResolveUIBinding, so change both together.
    bool pathForm = obj == "." || obj == ".." || obj.rfind("/", 0) == 0 || obj.rfind("./", 0) == 0 ||
                    obj.rfind("../", 0) == 0;
    if (!pathForm) return "\"target\" \"@" + t + "\": use an object path (@/A/B, @./Child, @.., @../Sibling)";
    // Without a class part the operation can't be checked yet; the component is then looked up by
    // operation at call time.
    if (!cls.empty()) {
      const ClassInfo* info = ClassRegistry::Find(cls);
      if (!info) return "\"target\": unknown class \"" + cls + "\"";
      const OpInfo* op = info->FindOp(b.op);
      if (!op) return cls + " has no operation \"" + b.op + "\"";
    }
    b.targetPath = t;
  }
  if (j.contains("arg") && !j["arg"].is_null()) {
    const auto& a = j["arg"];
    // The JSON spelling picks the type: 1 is stored as an int, 1.0 as a float.
    if (a.is_boolean()) b.arg = a.get<bool>();
    else if (a.is_number_integer()) b.arg = a.get<int>();
    else if (a.is_number_float()) b.arg = a.get<float>();
    else if (a.is_string()) b.arg = a.get<std::string>();
    else return "\"arg\" must be an int, float, bool or string";
  }
  std::string obj, cls;
  SplitPath(b.targetPath, obj, cls);
  // Find can't return null here, nor can FindOp, because the target block above already refused
  // unknown classes and operations. With no target, the class part is empty and this is skipped.
  if (!cls.empty()) {
    const OpInfo* op = ClassRegistry::Find(cls)->FindOp(b.op);
    if (b.hasArg() && !ArgFits(op->arg, b.arg))
      return cls + "." + b.op + " takes " + ArgTypeName(op->arg) + ", not the given \"arg\"";
    // A Float operation may omit "arg", as InvokeUIBindings can fill in the element's value at the
    // call.
    if (!b.hasArg() && op->arg != ArgType::None && op->arg != ArgType::Float)
      return cls + "." + b.op + " takes " + ArgTypeName(op->arg) + ": give \"arg\"";
  }
  return "";
}

}  // namespace

// All or nothing: one bad binding empties the list. Text that isn't valid JSON leaves `out`
// untouched, while null gives an empty list.
std::string ParseUIBindings(const std::string& json, std::vector<UIBinding>& out) {
  // The false turns off exceptions, so a syntax error comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded()) return "not valid JSON";
  out.clear();
  if (j.is_null()) return "";
  if (!j.is_array()) return "expected a list of bindings";
  for (size_t i = 0; i < j.size(); ++i) {
    UIBinding b;
    std::string err = ReadOne(j[i], b);
    if (!err.empty()) {
      out.clear();
      return "binding " + std::to_string(i) + ": " + err;
    }
    out.push_back(std::move(b));
  }
  return "";
}

Component* ResolveUIBinding(const UIBinding& b, GameObject& owner, std::string& why) {
  if (b.target) return b.target.get();
  if (b.targetPath.empty()) {
    why = "binding of \"" + b.op + "\" has no target";
    return nullptr;
  }
  std::string obj, cls;
  SplitPath(b.targetPath, obj, cls);
  GameObject* go = nullptr;
  if (obj == ".") {
    go = &owner;
  } else if (obj.rfind("./", 0) == 0) {
    if (Transform* t = owner.transform().Find(obj.substr(2))) go = &t->gameObject();
  } else if (obj == "..") {
    if (Transform* p = owner.transform().parent()) go = &p->gameObject();
  } else if (obj.rfind("../", 0) == 0) {
    // "../Sibling" drops its first three characters and looks up "Sibling" from the parent. An
    // owner without a parent leaves go null, reported below.
    if (Transform* p = owner.transform().parent())
      if (Transform* t = p->Find(obj.substr(3))) go = &t->gameObject();
  } else {
    go = owner.engine().FindByPath(obj);
  }
  if (!go || !go->alive()) {
    why = "no object at \"@" + b.targetPath + "\"";
    return nullptr;
  }
  const ClassInfo* info = cls.empty() ? nullptr : ClassRegistry::Find(cls);
  if (!cls.empty() && !info) {
    why = "unknown class \"" + cls + "\"";
    return nullptr;
  }
  // A live match wins at once. Otherwise the first match that is alive but not live is kept, so a
  // switched-off component can still be returned.
  Component* fallback = nullptr;
  for (const auto& c : go->components()) {
    if (!c->alive()) continue;
    if (info ? info->isInstance(c.get()) : c->classInfo().FindOp(b.op) != nullptr) {
      if (c->isLive()) return c.get();
      if (!fallback) fallback = c.get();
    }
  }
  if (fallback) return fallback;
  why = cls.empty() ? "'" + go->name() + "' has no component with operation \"" + b.op + "\""
                    : "'" + go->name() + "' has no " + cls;
  return nullptr;
}

// A binding that doesn't resolve is logged and skipped, and the rest still run.
int InvokeUIBindings(const std::vector<UIBinding>& bindings, GameObject& owner, const char* what,
                     const float* value) {
  std::vector<UIBinding> copy = bindings;  // a call may edit the list
  int calls = 0;
  for (const UIBinding& b : copy) {
    std::string why;
    Component* c = ResolveUIBinding(b, owner, why);
    if (!c) {
      Log::Error(std::string(what) + " of '" + owner.name() + "': " + why);
      continue;
    }
    OpArg arg = b.arg;
    // A fixed argument wins: with "arg": 1 and a value of 0.7, the operation gets 1. The value
    // goes only to Float operations, so one without an argument is still called with none.
    if (!b.hasArg() && value) {
      const OpInfo* op = c->classInfo().FindOp(b.op);
      if (op && op->arg == ArgType::Float) arg = *value;
    }
    if (owner.engine().CallOperation(*c, b.op, arg)) ++calls;
  }
  return calls;
}

}  // namespace eng
