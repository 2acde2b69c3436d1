// Scene files: JSON descriptions of objects, components, templates and
// included level files, built into the current engine whole or not at all.
// Reading (with includes) and building are separate steps so an asynchronous
// load can check the files frames before it switches the scene.
//
// File shape (every key optional; unknown keys are errors, so typos show):
//   {"name": "GamePlay",
//    "templates": [object...],   prototypes, spawned by code or placed below
//    "objects":   [entry...]}    the scene's roots, in order
// entry, wherever objects are listed ("objects", "children"):
//   object:    {"name", "id", "tag", "layer", "active", "position",
//               "rotation" (Euler degrees), "scale", "components", "children"}
//   include:   {"include": "levels/Level1.json"} puts that file's objects
//              (and declares its templates) at this spot of the hierarchy
//   placement: {"template": "Enemy", and optionally "name", "id", "tag",
//               "layer", "active", "position", "rotation", "scale"} builds a
//               copy of the template here; references that point inside the
//               template point inside the copy
// component: {"class": "GameManager", "enabled": true, "fields": {...}}
// references: "@/Root/Child", "@./Child", "@..", "@../Sibling", "@#id",
//   "@template:Name" (then "/Child/..." allowed), each optionally ending
//   "|ClassName" to pick that component on the target; null leaves it unset.
// Ids are unique per file and seen only by references in that file.
// Include paths are relative to the assets folder and may not leave it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assets.h"

namespace eng {

// What a scene file may ask for. A file beyond a limit is refused whole,
// with a message naming the file and the limit, and nothing in reading or
// building it recurses deeper than these, so no file can overflow the stack.
inline constexpr int kMaxChildDepth = 256;     // levels of children below a root object
inline constexpr int kMaxFieldNesting = 64;    // levels of arrays (or objects) in one field value
inline constexpr int kMaxIncludeNesting = 32;  // files including files including files...
// Brackets in one file: room for the two limits above and the keys between.
inline constexpr int kMaxJsonNesting = 2 * kMaxChildDepth + kMaxFieldNesting + 16;
inline constexpr std::size_t kMaxSceneFileBytes = kMaxAssetFileBytes;

class Engine;
class GameObject;

struct SceneLoadResult {
  bool ok = false;
  // One line per error, "FILE: OBJECT/PATH: Class: field NAME: what", with
  // control bytes and invalid UTF-8 from the files escaped (see Printable).
  std::string error;
  std::vector<GameObject*> roots;   // the scene's root objects (not templates)
  std::vector<GameObject*> templates;  // prototypes the scene declared
};

// "" when a path taken from data may be used below the assets folder, else
// why not (absolute, "..", empty).
std::string CheckAssetPath(const std::string& path);

// A relative path is taken below AssetsDir() and checked like data; an
// absolute one is the caller's own choice and used as given.
SceneLoadResult LoadSceneFile(Engine& engine, const std::string& path);
// `baseDir` is the folder include paths are relative to.
SceneLoadResult LoadSceneText(Engine& engine, const std::string& jsonText, const std::string& fileNameForMessages,
                              const std::string& baseDir);

// The two steps behind the calls above. A parsed scene holds the JSON of the
// file and of every included file, with include loops and missing files
// already refused; it can be built any number of times. Included files are
// read and parsed ahead on a few threads (SceneReadPool) but taken in list
// order, so messages and their order are those of a load on one thread.
class ParsedScene;
struct SceneParseResult {
  std::shared_ptr<const ParsedScene> scene;  // null on error
  std::string error;
};
SceneParseResult ParseSceneFile(const std::string& path);
SceneParseResult ParseSceneText(const std::string& jsonText, const std::string& fileNameForMessages,
                                const std::string& baseDir);
SceneLoadResult BuildScene(Engine& engine, const ParsedScene& scene);

// Reading a scene one file per step, so an asynchronous load spreads the
// work over frames and can show how far it got. ParseSceneFile runs one to
// the end.
class SceneParseJob {
 public:
  // `path` as for LoadSceneFile.
  explicit SceneParseJob(const std::string& path);
  SceneParseJob(const std::string& jsonText, const std::string& fileNameForMessages, const std::string& baseDir);
  ~SceneParseJob();
  SceneParseJob(const SceneParseJob&) = delete;
  SceneParseJob& operator=(const SceneParseJob&) = delete;

  // Reads the next waiting file; true once nothing is left (done or failed).
  bool Step();
  bool finished() const;
  // Files read over files known so far, below 1 until finished.
  float progress() const;
  // The outcome; valid once finished.
  SceneParseResult Result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
