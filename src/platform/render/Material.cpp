// Asset kinds "Material" and "Mesh": scene values (a shared material name, or
// an inline description) resolved into shared instances. Values are read in
// place from the parsed tree and cached by an exact key of the value, so
// equal descriptions share one instance, which is what lets the combiner and
// the renderer group by identity. A mesh from a scene file is checked at once
// and made when its first object wakes: most belong to dormant levels.
#include "platform/render/Material.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshCombine.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/TextureSynth.h"
#include "platform/scene/AssetTreeLoaders.h"
#include "platform/scene/JsonTree.h"
#include "platform/scene/PackedNumbers.h"

namespace eng {

namespace {

struct MeshDescription;

struct Cache {
  bool sharedLoaded = false;
  std::string sharedError;
  std::map<std::string, MaterialPtr> shared;
  // Inline materials from text and from parsed scene values alike.
  std::map<std::string, MaterialPtr> inlineMaterials;
  // Meshes from text (made at once) and from scene values (made on wake).
  std::map<std::string, MeshPtr> meshes;
  std::map<std::string, MeshPtr> treeMeshes;
  std::vector<std::pair<std::shared_ptr<const MeshDescription>, MeshPtr>> terrains;
  // Reused for every key: most lookups hit, and a hit then allocates nothing.
  std::string key;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

// The exact key of a value, in the cache's one reused buffer: it holds until
// the next KeyOf, so nothing between a look-up and its insert may call it.
const std::string& KeyOf(Cache& c, const JsonValue& v) {
  c.key.clear();
  v.AppendKey(c.key);
  return c.key;
}

float FloatOf(const JsonValue& v) { return static_cast<float>(v.get_double()); }

bool ReadColor(const JsonValue& v, Color& out, std::string& error) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        error = "colour components must be numbers";
        return false;
      }
      c[i] = FloatOf(v[i]);
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  if (v.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = v.str();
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

bool ReadFloat(const JsonValue& obj, const char* key, float& out, std::string& error) {
  const JsonValue v = obj.find(key);
  if (!v.valid()) return true;
  if (!v.is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = FloatOf(v);
  return true;
}

bool ReadInt(const JsonValue& obj, const char* key, int& out, std::string& error) {
  const JsonValue v = obj.find(key);
  if (!v.valid()) return true;
  if (!v.is_number_integer()) {
    error = std::string("\"") + key + "\" must be a whole number";
    return false;
  }
  out = static_cast<int>(v.get_int());
  return true;
}

bool ReadVec3(const JsonValue& obj, const char* key, Vector3& out, std::string& error) {
  const JsonValue v = obj.find(key);
  if (!v.valid()) return true;
  if (v.is_number()) {  // a single number means a cube
    const float f = FloatOf(v);
    out = Vector3(f, f, f);
    return true;
  }
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
    error = std::string("\"") + key + "\" must be [x,y,z]";
    return false;
  }
  out = Vector3(FloatOf(v[0]), FloatOf(v[1]), FloatOf(v[2]));
  return true;
}

// Keys beyond `allowed` in `alsoAllowed` are another reader's (a part's place).
bool CheckKeys(const JsonValue& obj, std::initializer_list<const char*> allowed, std::string& error,
               std::initializer_list<const char*> alsoAllowed = {}) {
  for (JsonValue member : obj) {
    const std::string_view key = member.key();
    bool ok = false;
    for (const char* a : allowed) ok = ok || key == a;
    for (const char* a : alsoAllowed) ok = ok || key == a;
    if (!ok) {
      error = "unknown key \"" + std::string(key) + "\"";
      return false;
    }
  }
  return true;
}

MaterialPtr MaterialFromObject(const JsonValue& obj, std::string& error) {
  if (!obj.is_object()) {
    error = "a material is a name or an object";
    return nullptr;
  }
  if (!CheckKeys(obj, {"name", "color", "pattern", "color2", "patternScale", "transparent", "emission", "texture",
                       "texture2", "textureScale", "specular"},
                 error))
    return nullptr;
  auto m = std::make_shared<Material>();
  if (const JsonValue v = obj.find("name"); v.valid()) {
    if (!v.is_string()) {
      error = "\"name\" must be a string";
      return nullptr;
    }
    m->name = v.str();
  }
  if (const JsonValue v = obj.find("color"); v.valid() && !ReadColor(v, m->color, error)) return nullptr;
  if (const JsonValue v = obj.find("color2"); v.valid() && !ReadColor(v, m->color2, error)) return nullptr;
  if (const JsonValue v = obj.find("pattern"); v.valid()) {
    const std::string_view p = v.get_string();  // "" for a value that is no string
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
    const JsonValue v = obj.find(key);
    if (!v.valid()) continue;
    if (!v.is_string() || !TextureSynth::Known(v.str())) {
      error = std::string("\"") + key + "\" must name one of the made textures:";
      for (const std::string& n : TextureSynth::Names()) error += " " + n;
      return nullptr;
    }
    *out = v.str();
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
  if (const JsonValue v = obj.find("transparent"); v.valid()) {
    if (!v.is_boolean()) {
      error = "\"transparent\" must be true or false";
      return nullptr;
    }
    m->transparent = v.get_bool();
  }
  return m;
}

void LoadSharedMaterials(Cache& c) {
  if (c.sharedLoaded) return;
  c.sharedLoaded = true;
  const std::string path = AssetPath("materials.json");
  std::string text, parseError;
  if (!ReadAssetFile(path, text, c.sharedError)) return;
  JsonTree doc;
  if (!doc.Parse(text, parseError) || !doc.root().is_object()) {
    c.sharedError = path + ": not a JSON object of materials";
    return;
  }
  for (JsonValue entry : doc.root()) {
    std::string err;
    MaterialPtr m = MaterialFromObject(entry, err);
    const std::string name(entry.key());
    if (!m) {
      c.sharedError = path + ": " + name + ": " + err;
      continue;
    }
    if (m->name.empty()) m->name = name;
    c.shared[name] = m;
  }
}

// An inline material by its key, made on first sight.
MaterialPtr InlineMaterial(Cache& c, const JsonValue& obj, std::string& error) {
  const std::string& key = KeyOf(c, obj);
  if (auto it = c.inlineMaterials.find(key); it != c.inlineMaterials.end()) return it->second;
  MaterialPtr m = MaterialFromObject(obj, error);
  if (m) c.inlineMaterials.emplace(key, m);
  return m;
}

// A name of a shared material or an inline object.
MaterialPtr MaterialFromValue(const JsonValue& v, std::string& error) {
  if (v.is_string()) return FindSharedMaterial(v.str(), &error);
  if (!v.is_object()) {
    error = "a material is a name or an object";
    return nullptr;
  }
  return InlineMaterial(TheCache(), v, error);
}

// A list of numbers as a terrain is given it: packed text is checked when
// read and decoded only when the terrain is made.
struct NumberList {
  std::string packed;
  std::vector<float> values;
  // The numbers, decoded into `scratch` when they came packed.
  const std::vector<float>& Decode(std::vector<float>& scratch) const {
    if (packed.empty()) return values;
    std::string unused;  // checked when it was read
    UnpackNumbers(packed, scratch, unused);
    return scratch;
  }
};

bool ReadNumberList(const JsonValue& obj, const char* key, NumberList& out, std::string& error) {
  const JsonValue list = obj.find(key);
  if (!list.valid()) return true;
  if (list.is_string() && IsPackedNumbers(list.get_string())) {
    if (CheckPackedNumbers(list.get_string(), error)) {
      out.packed = list.str();
      return true;
    }
    error = std::string("\"") + key + "\": " + error;
    return false;
  }
  const std::string bad = std::string("\"") + key + "\" must be a list of numbers";
  if (!list.is_array()) {
    error = bad;
    return false;
  }
  out.values.reserve(list.size());
  for (JsonValue h : list) {
    if (!h.is_number()) {
      error = bad;
      return false;
    }
    out.values.push_back(FloatOf(h));
  }
  return true;
}

// A mesh description, checked and owning everything its making needs, so the
// making can wait until the parsed file is long gone.
struct MeshDescription {
  std::string primitive;
  std::string name;
  Vector3 size{1, 1, 1};
  float radius = 0.5f, height = 2.0f, width = 10.0f, depth = 10.0f, majorRadius = 1.0f, minorRadius = 0.25f;
  int segments = 24, subdivisions = 10, sides = 16, columns = 2, rows = 2;
  NumberList heights, blend;         // terrain
  std::vector<Vector3> points;       // strip
  std::string markings;              // strip
  std::vector<MeshDescription> parts;  // parts
  // Where a part sits in its parts mesh, and its vertex colour.
  Vector3 position, rotation, scale{1, 1, 1};
  Color color = Color::white();
};

bool ReadMeshDescription(const JsonValue& obj, MeshDescription& s, std::string& error, bool isPart = false);

// {"primitive":"parts","parts":[{"primitive":"box",...,"position":[x,y,z],
// "rotation":[x,y,z],"scale":[x,y,z],"color":[r,g,b,a]},...]}: primitives
// placed in one mesh, each painted with its vertex colour. Characters are
// built so: one draw per bone however many pieces dress it.
bool ReadParts(const JsonValue& obj, MeshDescription& s, std::string& error) {
  const JsonValue list = obj.find("parts");
  if (!list.is_array() || list.size() == 0 || list.size() > 256) {
    error = "\"parts\" must be a list of 1 to 256 primitives";
    return false;
  }
  s.parts.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const JsonValue part = list[i];
    MeshDescription& piece = s.parts[i];
    auto fail = [&](const std::string& why) {
      error = "parts[" + std::to_string(i) + "]: " + why;
      return false;
    };
    if (!part.is_object()) return fail("a part is an object with \"primitive\"");
    std::string why;
    if (!ReadVec3(part, "position", piece.position, why) || !ReadVec3(part, "rotation", piece.rotation, why) ||
        !ReadVec3(part, "scale", piece.scale, why))
      return fail(why);
    if (const JsonValue c = part.find("color"); c.valid() && !ReadColor(c, piece.color, why)) return fail(why);
    if (part.find("primitive").get_string() == "parts") return fail("parts do not nest");
    if (!ReadMeshDescription(part, piece, why, true)) return fail(why);
  }
  return true;
}

constexpr std::initializer_list<const char*> kNoKeys{};
constexpr std::initializer_list<const char*> kPlaceKeys{"position", "rotation", "scale", "color"};

bool ReadMeshDescription(const JsonValue& obj, MeshDescription& s, std::string& error, bool isPart) {
  const JsonValue primitive = obj.find("primitive");
  if (!obj.is_object() || !primitive.is_string()) {
    error = "a mesh is an object with \"primitive\"";
    return false;
  }
  s.primitive = primitive.str();
  const std::string& p = s.primitive;
  const JsonValue name = obj.find("name");
  if (p == "parts") {
    if (!CheckKeys(obj, {"primitive", "parts", "name"}, error) || !ReadParts(obj, s, error)) return false;
    s.name = name.is_string() ? name.str() : "parts";
    return true;
  }
  if (!CheckKeys(obj, {"primitive", "size", "radius", "height", "segments", "width", "depth", "subdivisions",
                       "majorRadius", "minorRadius", "sides", "columns", "rows", "heights", "blend", "points", "markings",
                       "name"},
                 error, isPart ? kPlaceKeys : kNoKeys))
    return false;
  if (p == "cone") s.height = 1.0f;
  if (p == "torus") s.segments = 32;
  if (!ReadVec3(obj, "size", s.size, error) || !ReadFloat(obj, "radius", s.radius, error) ||
      !ReadFloat(obj, "height", s.height, error) || !ReadFloat(obj, "width", s.width, error) ||
      !ReadFloat(obj, "depth", s.depth, error) || !ReadFloat(obj, "majorRadius", s.majorRadius, error) ||
      !ReadFloat(obj, "minorRadius", s.minorRadius, error) || !ReadInt(obj, "segments", s.segments, error) ||
      !ReadInt(obj, "subdivisions", s.subdivisions, error) || !ReadInt(obj, "sides", s.sides, error) ||
      !ReadInt(obj, "columns", s.columns, error) || !ReadInt(obj, "rows", s.rows, error))
    return false;
  // Bounds on the counts keep a typo from asking for a billion triangles.
  auto inRange = [&](int v, int lo, int hi, const char* what) {
    if (v < lo || v > hi) {
      error = std::string("\"") + what + "\" must be between " + std::to_string(lo) + " and " + std::to_string(hi);
      return false;
    }
    return true;
  };
  if (!inRange(s.segments, 3, 256, "segments") || !inRange(s.subdivisions, 1, 512, "subdivisions") ||
      !inRange(s.sides, 3, 256, "sides") || !inRange(s.columns, 2, 2049, "columns") ||
      !inRange(s.rows, 2, 2049, "rows"))
    return false;
  if (p == "terrain") {
    if (!ReadNumberList(obj, "heights", s.heights, error) || !ReadNumberList(obj, "blend", s.blend, error))
      return false;
  } else if (p == "strip") {
    const JsonValue list = obj.find("points");
    const bool listed = list.is_array() && list.size() >= 2 && list.size() <= 4096;
    for (size_t i = 0; listed && i < list.size(); ++i) {
      const JsonValue q = list[i];
      if (!q.is_array() || q.size() != 3 || !q[0].is_number() || !q[1].is_number() || !q[2].is_number()) break;
      s.points.emplace_back(FloatOf(q[0]), FloatOf(q[1]), FloatOf(q[2]));
    }
    if (!listed || s.points.size() != list.size()) {
      error = "\"points\" must list 2 to 4096 points [x,y,z]";
      return false;
    }
    const JsonValue marks = obj.find("markings");
    s.markings = marks.str();
    if ((marks.valid() && !marks.is_string()) ||
        (s.markings != "" && s.markings != "none" && s.markings != "road" && s.markings != "runway")) {
      error = "\"markings\" must be \"none\", \"road\" or \"runway\"";
      return false;
    }
  } else if (p != "box" && p != "sphere" && p != "capsule" && p != "cylinder" && p != "cone" && p != "plane" &&
             p != "torus" && p != "ramp") {
    error = "unknown primitive \"" + p + "\"";
    return false;
  }
  s.name = name.is_string() ? name.str() : p;
  return true;
}

// Makes a checked description; cannot fail.
MeshPtr MakeMesh(const MeshDescription& s) {
  const std::string& p = s.primitive;
  MeshPtr m;
  if (p == "parts") {
    std::vector<CombineInstance> pieces;
    pieces.reserve(s.parts.size());
    for (const MeshDescription& part : s.parts) {
      MeshPtr piece = MakeMesh(part);
      piece->colors.assign(piece->positions.size(), part.color);
      pieces.push_back({piece, 0, Matrix4x4::TRS(part.position, Quaternion::Euler(part.rotation), part.scale)});
    }
    m = MeshCombine::Combine(pieces, true);
    m->RecalculateBounds();
  } else if (p == "box") m = MeshPrimitives::Box(s.size);
  else if (p == "sphere") m = MeshPrimitives::Sphere(s.radius, s.segments);
  else if (p == "capsule") m = MeshPrimitives::Capsule(s.radius, s.height, s.segments);
  else if (p == "cylinder") m = MeshPrimitives::Cylinder(s.radius, s.height, s.segments);
  else if (p == "cone") m = MeshPrimitives::Cone(s.radius, s.height, s.segments);
  else if (p == "plane") m = MeshPrimitives::Plane(s.width, s.depth, s.subdivisions);
  else if (p == "torus") m = MeshPrimitives::Torus(s.majorRadius, s.minorRadius, s.segments, s.sides);
  else if (p == "ramp") m = MeshPrimitives::Ramp(s.size);
  else if (p == "terrain") {
    std::vector<float> heights, blend;
    m = MeshPrimitives::Terrain(s.width, s.depth, s.columns, s.rows, s.heights.Decode(heights), s.blend.Decode(blend));
  } else m = MeshPrimitives::Strip(s.points, s.width, s.markings);
  m->name = s.name;
  return m;
}

std::shared_ptr<void> LoadMaterialAsset(const std::string& text, std::string& error) {
  return LoadMaterialJson(text, error);
}
std::shared_ptr<void> LoadMeshAsset(const std::string& text, std::string& error) { return LoadMeshJson(text, error); }

// Everything a terrain's making reads, compared as read.
bool SameTerrain(const MeshDescription& a, const MeshDescription& b) {
  return a.name == b.name && a.width == b.width && a.depth == b.depth && a.columns == b.columns &&
         a.rows == b.rows && a.heights.packed == b.heights.packed && a.heights.values == b.heights.values &&
         a.blend.packed == b.blend.packed && a.blend.values == b.blend.values;
}

// Scene files name the same small meshes many times over: a value met
// before is found by its exact key. A new one is checked now (a damaged file
// is refused whole at load) and made when the first object showing it wakes.
// A terrain's key would copy its tens of kilobytes of heights twice more at
// every load, so terrains, a few per game, are found by their description.
std::shared_ptr<void> LoadMeshTree(const JsonValue& v, std::string& error) {
  Cache& c = TheCache();
  const JsonValue primitive = v.is_object() ? v.find("primitive") : JsonValue();
  if (primitive.is_string() && primitive.get_string() == "terrain") {
    auto desc = std::make_shared<MeshDescription>();
    if (!ReadMeshDescription(v, *desc, error)) return nullptr;
    for (const auto& [known, mesh] : c.terrains)
      if (SameTerrain(*known, *desc)) return mesh;
    auto m = std::make_shared<Mesh>(desc->name);
    m->SetRecipe([desc](Mesh& out) { out = std::move(*MakeMesh(*desc)); });
    c.terrains.emplace_back(std::move(desc), m);
    return m;
  }
  const std::string& key = KeyOf(c, v);
  if (auto it = c.treeMeshes.find(key); it != c.treeMeshes.end()) return it->second;
  MeshDescription desc;
  if (!ReadMeshDescription(v, desc, error)) return nullptr;
  auto m = std::make_shared<Mesh>(desc.name);
  m->SetRecipe([desc = std::move(desc)](Mesh& out) { out = std::move(*MakeMesh(desc)); });
  c.treeMeshes.emplace(key, m);
  return m;
}

std::shared_ptr<void> LoadMaterialTree(const JsonValue& v, std::string& error) { return MaterialFromValue(v, error); }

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
  JsonTree tree;
  std::string parseError;
  if (!tree.Parse(text, parseError)) {
    error = "material is not valid JSON";
    return nullptr;
  }
  return MaterialFromValue(tree.root(), error);
}

MeshPtr LoadMeshJson(const std::string& text, std::string& error) {
  // Descriptions share one mesh whatever their key order (keyed by their
  // parsed value); long ones (a terrain's heights) by their text as given,
  // found before any parse.
  constexpr std::size_t kCanonicalKeyMax = 4096;
  Cache& c = TheCache();
  const bool byText = text.size() > kCanonicalKeyMax;
  if (byText)
    if (auto it = c.meshes.find(text); it != c.meshes.end()) return it->second;
  JsonTree tree;
  std::string parseError;
  if (!tree.Parse(text, parseError)) {
    error = "mesh is not valid JSON";
    return nullptr;
  }
  const std::string key = byText ? text : KeyOf(c, tree.root());
  if (auto it = c.meshes.find(key); it != c.meshes.end()) return it->second;
  MeshDescription desc;
  if (!ReadMeshDescription(tree.root(), desc, error)) return nullptr;
  MeshPtr m = MakeMesh(desc);
  c.meshes.emplace(key, m);
  return m;
}

void ClearRenderAssetCache() {
  Cache& c = TheCache();
  c = Cache{};
}

}  // namespace eng
