// File access for animation data: names from scene files are checked before
// any path is built, then read whole from the assets folder's anim/ folder.
// Also tells a file name from inline JSON for the shared cached Load.
#include "platform/anim/AnimAssetFiles.h"

#include "platform/scene/JsonTree.h"
#include "platform/scene/SceneLoader.h"

namespace eng::anim_detail {

namespace {
bool NameAllowed(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == '/';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool ReadAnimFile(const std::string& name, std::string& text, std::string& error) {
  if (!NameAllowed(name)) {
    error = "animation file name \"" + name + "\" is not a plain name below anim/";
    return false;
  }
  std::string file = name;
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
  std::string why;
  if (ReadAssetFile("anim/" + file, text, why)) return true;
  error = "cannot read animation file " + AssetPath("anim/" + file);
  return false;
}

AnimSource ResolveAnimSource(const std::string& nameOrJson) {
  // Only an object or a string changes what the text stands for, so a bare
  // file name is not put through the parser just to fail there.
  const std::size_t lead = nameOrJson.find_first_not_of(" \t\r\n");
  const bool mayBeJson = lead != std::string::npos && (nameOrJson[lead] == '{' || nameOrJson[lead] == '"');
  JsonTree tree;
  std::string notJson;
  const JsonValue j = mayBeJson && tree.Parse(nameOrJson, notJson) ? tree.root() : JsonValue();
  AnimSource src;
  if (j.is_object()) {
    src.text = nameOrJson;
    src.cacheKey = "inline:";
    j.AppendKey(src.cacheKey);
  } else {
    src.fromFile = true;
    src.name = j.is_string() ? j.str() : nameOrJson;
    src.cacheKey = "file:" + src.name;
  }
  return src;
}

}  // namespace eng::anim_detail
