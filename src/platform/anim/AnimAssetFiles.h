// Where clip and controller files live and how a name from data is turned
// into one: only plain relative names below assets/anim/, so a scene value
// can never reach outside the assets folder.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace eng::anim_detail {

// Reads assets/anim/<name> (".json" added when missing). False and `error`
// set when the name is not allowed or the file cannot be read.
bool ReadAnimFile(const std::string& name, std::string& text, std::string& error);

// What a Load argument stands for: inline JSON (an object) or a file name,
// bare or as a JSON string. Files and inline text are cached under separate
// key spaces so a file can never be shadowed by inline text that looks alike.
struct AnimSource {
  bool fromFile = false;
  std::string name;      // the file name, when fromFile
  std::string text;      // the JSON itself, when inline
  std::string cacheKey;
};
AnimSource ResolveAnimSource(const std::string& nameOrJson);

// Load for clips and controllers alike: cached once per file or inline text,
// shared afterwards. Parsing runs outside the lock so a large file does not
// hold other loads up; when two threads race, the first result is kept so
// every caller shares one object. File errors are prefixed with the name and
// an unnamed asset takes its file name.
template <class T>
std::shared_ptr<T> LoadCached(const std::string& nameOrJson, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<T>> cache;
  const AnimSource src = ResolveAnimSource(nameOrJson);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(src.cacheKey);
    if (it != cache.end()) return it->second;
  }
  std::string text = src.text;
  if (src.fromFile && !ReadAnimFile(src.name, text, error)) return nullptr;
  auto asset = T::FromJson(text, error);
  if (!asset) {
    if (src.fromFile) error = src.name + ": " + error;
    return nullptr;
  }
  if (asset->name.empty() && src.fromFile) asset->name = src.name;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = cache[src.cacheKey];
  if (!slot) slot = asset;
  return slot;
}

}  // namespace eng::anim_detail
