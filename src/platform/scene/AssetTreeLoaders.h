// Asset kinds that can read a scene file's parsed value in place, next to the
// text loaders of AssetRegistry: a terrain's thousands of heights would
// otherwise be printed back to text and parsed a second time at every load.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class JsonValue;

class AssetTreeLoaders {
 public:
  // Returns the asset, or null with a message in `error`; the value's tree
  // lives only for the call.
  using Loader = std::function<std::shared_ptr<void>(const JsonValue& value, std::string& error)>;
  static void Add(const std::string& kind, Loader loader);
  static const Loader* Find(const std::string& kind);
};

}  // namespace eng
