// Registry of the asset kinds that read parsed scene values directly.
#include "platform/scene/AssetTreeLoaders.h"

#include <map>

namespace eng {

namespace {
std::map<std::string, AssetTreeLoaders::Loader>& Kinds() {
  static std::map<std::string, AssetTreeLoaders::Loader> k;
  return k;
}
}  // namespace

void AssetTreeLoaders::Add(const std::string& kind, Loader loader) { Kinds()[kind] = std::move(loader); }

const AssetTreeLoaders::Loader* AssetTreeLoaders::Find(const std::string& kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : &it->second;
}

}  // namespace eng
