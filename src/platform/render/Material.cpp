// Asset kinds "Material" and "Mesh": scene values (a shared material name, or
// an inline description) resolved into shared instances. Descriptions are
// cached by their canonical JSON text so equal descriptions share one
// instance, which is what lets the combiner and the renderer group by identity.
#include "platform/render/Material.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshCombine.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/TextureSynth.h"
#include "platform/scene/AssetTreeLoaders.h"
#include "platform/scene/JsonTree.h"
#include "platform/scene/PackedNumbers.h"

namespace eng {

// The library's value of a parsed scene value (JsonTree.cpp).
nlohmann::json ToLibrary(const JsonValue& v);

namespace {

using nlohmann::json;

struct Cache {
  bool sharedLoaded = false;
  std::string sharedError;
  std::map<std::string, MaterialPtr> shared;
  std::map<std::string, MaterialPtr> inlineMaterials;
  std::map<std::string, MeshPtr> meshes;
  // Assets handed over parsed, by the exact key of their value.
  std::map<std::string, MeshPtr> treeMeshes;
  std::map<std::string, MaterialPtr> treeMaterials;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

bool ReadColor(const json& v, Color& out, std::string& error) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        error = "colour components must be numbers";
        return false;
      }
      c[i] = v[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  if (v.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      const unsigned long n = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        if (s.size() == 7) out = Color(((n >> 16) & 255) / 255.0f, ((n >> 8) & 255) / 255.0f, (n & 255) / 255.0f, 1);
        else
          out = Color(((n >> 24) & 255) / 255.0f, ((n >> 16) & 255) / 255.0f, ((n >> 8) & 255) / 255.0f,
                      (n & 255) / 255.0f);
        return true;
      }
    }
  }
  error = "colour must be [r,g,b], [r,g,b,a] or \"#rrggbb\"";
  return false;
}

bool ReadFloat(const json& obj, const char* key, float& out, std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = it->get<float>();
  return true;
}

bool ReadInt(const json& obj, const char* key, int& out, std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number_integer()) {
    error = std::string("\"") + key + "\" must be a whole number";
    return false;
  }
  out = it->get<int>();
  return true;
}

bool ReadVec3(const json& obj, const char* key, Vector3& out, std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (it->is_number()) {  // a single number means a cube
    const float f = it->get<float>();
    out = Vector3(f, f, f);
    return true;
  }
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number()) {
    error = std::string("\"") + key + "\" must be [x,y,z]";
    return false;
  }
  out = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
  return true;
}

bool ReadFloats(const json& obj, const char* key, std::vector<float>& out, std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (it->is_string() && IsPackedNumbers(it->get_ref<const std::string&>())) {
    if (UnpackNumbers(it->get_ref<const std::string&>(), out, error)) return true;
    error = std::string("\"") + key + "\": " + error;
    return false;
  }
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" must be a list of numbers";
    return false;
  }
  out.reserve(it->size());
  for (const auto& h : *it) {
    if (!h.is_number()) {
      error = std::string("\"") + key + "\" must be a list of numbers";
      return false;
    }
    out.push_back(h.get<float>());
  }
  return true;
}

bool CheckKeys(const json& obj, std::initializer_list<const char*> allowed, std::string& error) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      error = "unknown key \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

MaterialPtr MaterialFromObject(const json& obj, std::string& error) {
  if (!obj.is_object()) {
    error = "a material is a name or an object";
    return nullptr;
  }
  if (!CheckKeys(obj, {"name", "color", "pattern", "color2", "patternScale", "transparent", "emission", "texture",
                       "texture2", "textureScale", "specular"},
                 error))
    return nullptr;
  auto m = std::make_shared<Material>();
  if (auto it = obj.find("name"); it != obj.end()) {
    if (!it->is_string()) {
      error = "\"name\" must be a string";
      return nullptr;
    }
    m->name = it->get<std::string>();
  }
  if (auto it = obj.find("color"); it != obj.end() && !ReadColor(*it, m->color, error)) return nullptr;
  if (auto it = obj.find("color2"); it != obj.end() && !ReadColor(*it, m->color2, error)) return nullptr;
  if (auto it = obj.find("pattern"); it != obj.end()) {
    const std::string p = it->is_string() ? it->get<std::string>() : "";
    if (p == "none" || p == "None" || p.empty()) m->pattern = Material::Pattern::None;
    else if (p == "checker" || p == "Checker") m->pattern = Material::Pattern::Checker;
    else if (p == "stripes" || p == "Stripes") m->pattern = Material::Pattern::Stripes;
    else if (p == "noise" || p == "Noise") m->pattern = Material::Pattern::Noise;
    else if (p == "water" || p == "Water") m->pattern = Material::Pattern::Water;
    else {
      error = "\"pattern\" must be \"none\", \"checker\", \"stripes\", \"noise\" or \"water\"";
      return nullptr;
    }
  }
  for (auto [key, out] : {std::pair{"texture", &m->texture}, std::pair{"texture2", &m->texture2}}) {
    auto it = obj.find(key);
    if (it == obj.end()) continue;
    if (!it->is_string() || !TextureSynth::Known(it->get<std::string>())) {
      error = std::string("\"") + key + "\" must name one of the made textures:";
      for (const std::string& n : TextureSynth::Names()) error += " " + n;
      return nullptr;
    }
    *out = it->get<std::string>();
  }
  if (!m->texture2.empty() && m->texture.empty()) {
    error = "\"texture2\" needs a \"texture\" to blend with";
    return nullptr;
  }
  if (!ReadFloat(obj, "patternScale", m->patternScale, error)) return nullptr;
  if (!ReadFloat(obj, "emission", m->emission, error)) return nullptr;
  if (!ReadFloat(obj, "specular", m->specular, error)) return nullptr;
  if (!ReadFloat(obj, "textureScale", m->textureScale, error)) return nullptr;
  if (!(m->textureScale > 0.0f) || !std::isfinite(m->textureScale)) {
    error = "\"textureScale\" must be a positive number of metres";
    return nullptr;
  }
  if (auto it = obj.find("transparent"); it != obj.end()) {
    if (!it->is_boolean()) {
      error = "\"transparent\" must be true or false";
      return nullptr;
    }
    m->transparent = it->get<bool>();
  }
  return m;
}

void LoadSharedMaterials(Cache& c) {
  if (c.sharedLoaded) return;
  c.sharedLoaded = true;
  const std::string path = AssetPath("materials.json");
  std::string text;
  if (!ReadAssetFile(path, text, c.sharedError)) return;
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    c.sharedError = path + ": not a JSON object of materials";
    return;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    std::string err;
    MaterialPtr m = MaterialFromObject(it.value(), err);
    if (!m) {
      c.sharedError = path + ": " + it.key() + ": " + err;
      continue;
    }
    if (m->name.empty()) m->name = it.key();
    c.shared[it.key()] = m;
  }
}

// A terrain's height and blend lists as read from a parsed scene value, with
// the complaint about them (if any) kept for the point where the text path
// would have made it, so both paths report the same first fault.
struct TerrainLists {
  std::vector<float> heights, blend;
  std::string error;
};

// With `checkOnly`, every check runs but the simple primitives and parts are
// not made: an empty mesh named as the made one would be stands in.
MeshPtr MeshFromObject(const json& obj, std::string& error, const TerrainLists* lists = nullptr,
                       bool checkOnly = false);

// {"primitive":"parts","parts":[{"primitive":"box",...,"position":[x,y,z],
// "rotation":[x,y,z],"scale":[x,y,z],"color":[r,g,b,a]},...]}: primitives
// placed in one mesh, each painted with its vertex colour. Characters are
// built so: one draw per bone however many pieces dress it.
MeshPtr PartsFromObject(const json& obj, std::string& error, bool checkOnly) {
  auto list = obj.find("parts");
  if (list == obj.end() || !list->is_array() || list->empty() || list->size() > 256) {
    error = "\"parts\" must be a list of 1 to 256 primitives";
    return nullptr;
  }
  std::vector<CombineInstance> pieces;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& part = (*list)[i];
    auto fail = [&](const std::string& why) {
      error = "parts[" + std::to_string(i) + "]: " + why;
      return nullptr;
    };
    if (!part.is_object()) return fail("a part is an object with \"primitive\"");
    json shape = part;
    Vector3 pos, euler, scale(1, 1, 1);
    Color color = Color::white();
    for (const char* key : {"position", "rotation", "scale", "color"}) shape.erase(key);
    std::string why;
    if (!ReadVec3(part, "position", pos, why) || !ReadVec3(part, "rotation", euler, why) ||
        !ReadVec3(part, "scale", scale, why))
      return fail(why);
    if (auto it = part.find("color"); it != part.end() && !ReadColor(*it, color, why)) return fail(why);
    if (shape.value("primitive", "") == "parts") return fail("parts do not nest");
    MeshPtr m = MeshFromObject(shape, why, nullptr, checkOnly);
    if (!m) return fail(why);
    if (checkOnly) continue;
    m->colors.assign(m->positions.size(), color);
    pieces.push_back({m, 0, Matrix4x4::TRS(pos, Quaternion::Euler(euler), scale)});
  }
  if (checkOnly) return std::make_shared<Mesh>();
  MeshPtr m = MeshCombine::Combine(pieces, true);
  m->RecalculateBounds();
  return m;
}

MeshPtr MeshFromObject(const json& obj, std::string& error, const TerrainLists* lists, bool checkOnly) {
  if (!obj.is_object() || !obj.contains("primitive") || !obj["primitive"].is_string()) {
    error = "a mesh is an object with \"primitive\"";
    return nullptr;
  }
  if (obj["primitive"] == "parts") {
    if (!CheckKeys(obj, {"primitive", "parts", "name"}, error)) return nullptr;
    MeshPtr m = PartsFromObject(obj, error, checkOnly);
    if (m) m->name = obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "parts";
    return m;
  }
  if (!CheckKeys(obj, {"primitive", "size", "radius", "height", "segments", "width", "depth", "subdivisions",
                       "majorRadius", "minorRadius", "sides", "columns", "rows", "heights", "blend", "points", "markings",
                       "name"},
                 error))
    return nullptr;
  const std::string p = obj["primitive"].get<std::string>();
  Vector3 size(1, 1, 1);
  float radius = 0.5f, height = 2.0f, width = 10.0f, depth = 10.0f, majorRadius = 1.0f, minorRadius = 0.25f;
  int segments = 24, subdivisions = 10, sides = 16, columns = 2, rows = 2;
  if (p == "cone") height = 1.0f;
  if (p == "torus") segments = 32;
  if (!ReadVec3(obj, "size", size, error) || !ReadFloat(obj, "radius", radius, error) ||
      !ReadFloat(obj, "height", height, error) || !ReadFloat(obj, "width", width, error) ||
      !ReadFloat(obj, "depth", depth, error) || !ReadFloat(obj, "majorRadius", majorRadius, error) ||
      !ReadFloat(obj, "minorRadius", minorRadius, error) || !ReadInt(obj, "segments", segments, error) ||
      !ReadInt(obj, "subdivisions", subdivisions, error) || !ReadInt(obj, "sides", sides, error) ||
      !ReadInt(obj, "columns", columns, error) || !ReadInt(obj, "rows", rows, error))
    return nullptr;
  // Bounds on the counts keep a typo from asking for a billion triangles.
  auto inRange = [&](int v, int lo, int hi, const char* what) {
    if (v < lo || v > hi) {
      error = std::string("\"") + what + "\" must be between " + std::to_string(lo) + " and " + std::to_string(hi);
      return false;
    }
    return true;
  };
  if (!inRange(segments, 3, 256, "segments") || !inRange(subdivisions, 1, 512, "subdivisions") ||
      !inRange(sides, 3, 256, "sides") || !inRange(columns, 2, 2049, "columns") || !inRange(rows, 2, 2049, "rows"))
    return nullptr;
  MeshPtr m;
  const bool simple = p == "box" || p == "sphere" || p == "capsule" || p == "cylinder" || p == "cone" ||
                      p == "plane" || p == "torus" || p == "ramp";
  if (checkOnly && simple) m = std::make_shared<Mesh>();
  else if (p == "box") m = MeshPrimitives::Box(size);
  else if (p == "sphere") m = MeshPrimitives::Sphere(radius, segments);
  else if (p == "capsule") m = MeshPrimitives::Capsule(radius, height, segments);
  else if (p == "cylinder") m = MeshPrimitives::Cylinder(radius, height, segments);
  else if (p == "cone") m = MeshPrimitives::Cone(radius, height, segments);
  else if (p == "plane") m = MeshPrimitives::Plane(width, depth, subdivisions);
  else if (p == "torus") m = MeshPrimitives::Torus(majorRadius, minorRadius, segments, sides);
  else if (p == "ramp") m = MeshPrimitives::Ramp(size);
  else if (p == "terrain") {
    if (lists) {
      if (!lists->error.empty()) {
        error = lists->error;
        return nullptr;
      }
      // Most terrains in a scene belong to levels that are not playing:
      // each is made when its object first wakes.
      m = std::make_shared<Mesh>("terrain");
      m->SetRecipe([width, depth, columns, rows, heights = lists->heights, blend = lists->blend](Mesh& out) {
        std::string name = std::move(out.name);
        out = std::move(*MeshPrimitives::Terrain(width, depth, columns, rows, heights, blend));
        out.name = std::move(name);
      });
    } else {
      std::vector<float> heights, blend;
      if (!ReadFloats(obj, "heights", heights, error) || !ReadFloats(obj, "blend", blend, error)) return nullptr;
      m = MeshPrimitives::Terrain(width, depth, columns, rows, heights, blend);
    }
  } else if (p == "strip") {
    std::vector<Vector3> points;
    auto it = obj.find("points");
    const bool listed = it != obj.end() && it->is_array() && it->size() >= 2 && it->size() <= 4096;
    for (size_t i = 0; listed && i < it->size(); ++i) {
      const json& q = (*it)[i];
      if (!q.is_array() || q.size() != 3 || !q[0].is_number() || !q[1].is_number() || !q[2].is_number()) break;
      points.emplace_back(q[0].get<float>(), q[1].get<float>(), q[2].get<float>());
    }
    if (!listed || points.size() != it->size()) {
      error = "\"points\" must list 2 to 4096 points [x,y,z]";
      return nullptr;
    }
    const std::string marks = obj.value("markings", std::string());
    if (marks != "" && marks != "none" && marks != "road" && marks != "runway") {
      error = "\"markings\" must be \"none\", \"road\" or \"runway\"";
      return nullptr;
    }
    m = MeshPrimitives::Strip(points, width, marks);
  } else {
    error = "unknown primitive \"" + p + "\"";
    return nullptr;
  }
  m->name = obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : p;
  return m;
}

std::shared_ptr<void> LoadMaterialAsset(const std::string& text, std::string& error) {
  return LoadMaterialJson(text, error);
}
std::shared_ptr<void> LoadMeshAsset(const std::string& text, std::string& error) { return LoadMeshJson(text, error); }

bool ReadTreeFloats(const JsonValue& list, const char* key, std::vector<float>& out, std::string& error) {
  if (!list.valid()) return true;
  if (list.is_string() && IsPackedNumbers(list.get_string())) {
    if (UnpackNumbers(list.get_string(), out, error)) return true;
    error = std::string("\"") + key + "\": " + error;
    return false;
  }
  const std::string bad = std::string("\"") + key + "\" must be a list of numbers";
  if (!list.is_array()) {
    error = bad;
    return false;
  }
  out.reserve(list.size());
  for (JsonValue h : list) {
    if (!h.is_number()) {
      error = bad;
      return false;
    }
    out.push_back(static_cast<float>(h.get_double()));
  }
  return true;
}

void AppendBytes(std::string& key, const std::vector<float>& v) {
  key += std::to_string(v.size());
  key += ':';
  key.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

// Scene files hand meshes over parsed. A terrain's lists are read in place
// and the rest (a few sizes) goes through the text loader's rules; the cache
// key is the rest's canonical text plus the lists' bytes, so equal terrains
// still share one mesh without their numbers being printed.
MeshPtr LoadMeshTreeUncached(const JsonValue& v, std::string& error);

// Scene files name the same small meshes and materials many times over: a
// value met before is found by its exact key, without printing it.
std::shared_ptr<void> LoadMeshTree(const JsonValue& v, std::string& error) {
  // A terrain keys on its sizes and decoded lists instead (see below).
  if (const JsonValue p = v.find("primitive"); p.is_string() && p.get_string() == "terrain")
    return LoadMeshTreeUncached(v, error);
  Cache& c = TheCache();
  std::string key;
  v.AppendKey(key);
  if (auto it = c.treeMeshes.find(key); it != c.treeMeshes.end()) return it->second;
  MeshPtr m = LoadMeshTreeUncached(v, error);
  if (m) c.treeMeshes.emplace(std::move(key), m);
  return m;
}

std::shared_ptr<void> LoadMaterialTree(const JsonValue& v, std::string& error) {
  Cache& c = TheCache();
  std::string key;
  v.AppendKey(key);
  if (auto it = c.treeMaterials.find(key); it != c.treeMaterials.end()) return it->second;
  MaterialPtr m = LoadMaterialJson(v.dump(), error);
  if (m) c.treeMaterials.emplace(std::move(key), m);
  return m;
}

// A small mesh read from a scene file is checked now and made when the
// first object showing it wakes (most belong to levels that are not playing).
// Roads are made at once: their checks and their making are one.
MeshPtr LoadMeshTreeDeferred(const JsonValue& v, std::string& error) {
  json obj = ToLibrary(v);
  MeshPtr m = MeshFromObject(obj, error, nullptr, true);
  if (!m || !m->positions.empty()) return m;
  m->SetRecipe([obj = std::move(obj)](Mesh& out) {
    std::string why;
    // Checked when it was read: making it cannot fail now.
    if (MeshPtr made = MeshFromObject(obj, why)) out = std::move(*made);
  });
  return m;
}

MeshPtr LoadMeshTreeUncached(const JsonValue& v, std::string& error) {
  const JsonValue primitive = v.find("primitive");
  if (!v.is_object() || !primitive.is_string() || primitive.get_string() != "terrain")
    return LoadMeshTreeDeferred(v, error);
  json rest = json::object();
  TerrainLists lists;
  for (JsonValue member : v) {
    if (member.key() != "heights" && member.key() != "blend")
      rest[std::string(member.key())] = ToLibrary(member);
  }
  if (ReadTreeFloats(v.find("heights"), "heights", lists.heights, lists.error))
    ReadTreeFloats(v.find("blend"), "blend", lists.blend, lists.error);
  Cache& c = TheCache();
  std::string key = rest.dump();
  key += '\0';
  AppendBytes(key, lists.heights);
  AppendBytes(key, lists.blend);
  if (lists.error.empty())
    if (auto it = c.meshes.find(key); it != c.meshes.end()) return it->second;
  MeshPtr m = MeshFromObject(rest, error, &lists);
  if (m) c.meshes[key] = m;
  return m;
}

const bool g_kindsRegistered [[maybe_unused]] = [] {
  AssetRegistry::AddKind(Material::kAssetKind, LoadMaterialAsset);
  AssetRegistry::AddKind(Mesh::kAssetKind, LoadMeshAsset);
  AssetTreeLoaders::Add(Mesh::kAssetKind, LoadMeshTree);
  AssetTreeLoaders::Add(Material::kAssetKind, LoadMaterialTree);
  return true;
}();

}  // namespace

MaterialPtr FindSharedMaterial(const std::string& name, std::string* error) {
  Cache& c = TheCache();
  LoadSharedMaterials(c);
  auto it = c.shared.find(name);
  if (it != c.shared.end()) return it->second;
  if (error) {
    *error = "no shared material \"" + name + "\"";
    if (!c.sharedError.empty()) *error += " (" + c.sharedError + ")";
  }
  return nullptr;
}

std::vector<MaterialPtr> SharedMaterials() {
  Cache& c = TheCache();
  LoadSharedMaterials(c);
  std::vector<MaterialPtr> all;
  for (const auto& [name, m] : c.shared) all.push_back(m);
  return all;
}

MaterialPtr LoadMaterialJson(const std::string& text, std::string& error) {
  json v = json::parse(text, nullptr, false);
  if (v.is_discarded()) {
    error = "material is not valid JSON";
    return nullptr;
  }
  if (v.is_string()) return FindSharedMaterial(v.get<std::string>(), &error);
  if (!v.is_object()) {
    error = "a material is a name or an object";
    return nullptr;
  }
  Cache& c = TheCache();
  const std::string key = v.dump();  // object keys come out sorted: canonical
  if (auto it = c.inlineMaterials.find(key); it != c.inlineMaterials.end()) return it->second;
  MaterialPtr m = MaterialFromObject(v, error);
  if (m) c.inlineMaterials[key] = m;
  return m;
}

MeshPtr LoadMeshJson(const std::string& text, std::string& error) {
  // Small descriptions share one mesh whatever their key order (printed
  // again as the cache key); long ones (a terrain's heights) are keyed by
  // their text as given, as scene files hand every mesh over in the JSON
  // library's one form, and printing thousands of numbers again for a key
  // would cost more than the mesh.
  constexpr std::size_t kCanonicalKeyMax = 4096;
  Cache& c = TheCache();
  const bool byText = text.size() > kCanonicalKeyMax;
  if (byText)
    if (auto it = c.meshes.find(text); it != c.meshes.end()) return it->second;
  json v = json::parse(text, nullptr, false);
  if (v.is_discarded()) {
    error = "mesh is not valid JSON";
    return nullptr;
  }
  const std::string key = byText ? text : v.dump();
  if (auto it = c.meshes.find(key); it != c.meshes.end()) return it->second;
  MeshPtr m = MeshFromObject(v, error);
  if (m) c.meshes[key] = m;
  return m;
}

void ClearRenderAssetCache() {
  Cache& c = TheCache();
  c = Cache{};
}

}  // namespace eng
