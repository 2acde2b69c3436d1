// The scene manager: the build list, and switches at the end of a frame.
// A switch first builds the new scene asleep beside the old one, so a scene
// refused while building leaves the running one untouched; only then is the
// old scene unloaded and the new one built for real.
#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

// Turns scene names and build indices into running scenes. List() caches the build list for the
// whole process, while the active scene and the waiting loads live in an engine module. LoadScene
// parses at once and leaves the replacement to the end of the frame. LoadSceneAsync adds a load
// that BeginFrame reads step by step and EndFrame schedules, and LoadSceneNow replaces the scene
// during the call. All three end in Switch, the one place that changes the active scene.
struct BuildEntry {
  std::string name;
  // Empty marks an entry that cannot be loaded; ValidIndex and LoadSceneNow test for this.
  std::string file;
};

struct BuildList {
  bool loaded = false;
  // Assets folder the list was read from; List() reads again when AssetsDir() gives another one.
  std::string dir;
  std::vector<BuildEntry> scenes;
};

// Each entry is checked on its own: a bad one is reported once, naming it,
// and kept in its place (unloadable) so the build indices of the others
// stay what the list says.
BuildList& List() {
  static BuildList list;
  std::string dir = AssetsDir();
  if (list.loaded && list.dir == dir) return list;
  list = BuildList{};
  // Set before reading, so a missing or malformed file leaves an empty list in the cache and is
  // reported once, not on every look-up.
  list.loaded = true;
  list.dir = dir;
  const std::string kName = "scenes/build.json";
  auto fail = [&](const std::string& why) { Log::Error(Printable(kName + ": " + why)); };
  std::string text, why;
  switch (ReadAsset(kName, text, why, kMaxSceneFileBytes)) {
    case DataFileState::Ok: break;
    case DataFileState::Missing: fail("no such file in " + dir); return list;
    case DataFileState::Refused: fail(why); return list;
  }
  if (std::string deep = CheckJsonNesting(text, kMaxJsonNesting); !deep.empty()) {
    fail(deep);
    return list;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    fail(std::string("malformed JSON: ") + e.what());
    return list;
  }
  auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
  if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
    fail("expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    return list;
  }
  for (size_t i = 0; i < scenes->size(); ++i) {
    const nlohmann::json& s = (*scenes)[i];
    std::string where = "scene " + std::to_string(i);
    BuildEntry e;
    auto name = s.is_object() ? s.find("name") : s.end();
    auto file = s.is_object() ? s.find("file") : s.end();
    if (name != s.end() && name->is_string()) {
      e.name = name->get<std::string>();
      where += " \"" + e.name + "\"";
    }
    if (!s.is_object()) {
      // The file is stored only in the last branch, so any refusal leaves it empty. An entry with
      // a good name and a bad file keeps its name: looking it up finds the index, and the error
      // then speaks of a bad entry, not an unknown scene.
      fail(where + ": expected an object with \"name\" and \"file\"");
    } else if (name == s.end() || !name->is_string() || e.name.empty()) {
      fail(where + ": \"name\" must be a scene name");
      e.name.clear();
    } else if (file == s.end() || !file->is_string()) {
      fail(where + ": \"file\" must be a path string");
    } else if (std::string bad = CheckAssetPath(file->get<std::string>()); !bad.empty()) {
      fail(where + ": file \"" + file->get<std::string>() + "\": " + bad);
    } else {
      e.file = file->get<std::string>();
    }
    list.scenes.push_back(std::move(e));
  }
  return list;
}

// The index must already be within the list; it is not checked here.
std::string UnusableEntry(int index) {
  const std::string& name = List().scenes[index].name;
  return "Scene " + (name.empty() ? std::string() : "'" + name + "' ") + "with build index " + std::to_string(index) +
         " couldn't be loaded: its entry in scenes/build.json is bad";
}

// Index of the scene, or -1 after logging why not.
int Lookup(const std::string& name) {
  // A found index may still belong to an unusable entry, so callers go on to ValidIndex.
  int i = SceneManager::BuildIndexOf(name);
  if (i < 0) Log::Error(Printable("Scene '" + name + "' couldn't be loaded because it is not in the build list"));
  return i;
}

bool ValidIndex(int index) {
  if (index < 0 || index >= static_cast<int>(List().scenes.size())) {
    Log::Error("Scene with build index " + std::to_string(index) + " couldn't be loaded: the build list has " +
               std::to_string(List().scenes.size()) + " scenes");
    return false;
  }
  if (List().scenes[index].file.empty()) {
    Log::Error(Printable(UnusableEntry(index)));
    return false;
  }
  return true;
}

class SceneManagerModule : public EngineModule {
 public:
  using EngineModule::EngineModule;

  // Moves through three stages: job set while files are read, parsed set once they all are, queued
  // set once the switch is scheduled. Held by pointer in the list, so its address stays the same
  // when the list grows or shrinks, which EndFrame relies on.
  struct AsyncLoad {
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<SceneParseJob> job;
    std::shared_ptr<const ParsedScene> parsed;
    int index = -1;
    bool queued = false;
  };

  std::string activeName;
  int activeIndex = -1;
  bool haveScene = false;
  std::vector<std::unique_ptr<AsyncLoad>> loads;
  std::uint64_t pendingSwitch = 0;  // the latest LoadScene of the frame wins

  // One file per frame, so the progress of a load moves over frames.
  void BeginFrame() override {
    for (size_t i = 0; i < loads.size();) {
      AsyncLoad& l = *loads[i];
      if (l.parsed || l.queued) {
        ++i;
        continue;
      }
      bool finished = l.job->Step();
      // Newly found includes can lower the job's share: 2 of 3 files gives 0.6, then 3 of 6 would
      // give 0.45. Taking the larger value keeps the progress from running backwards.
      l.op->progress = std::max(l.op->progress, 0.9f * l.job->progress());
      if (finished) {
        SceneParseResult r = l.job->Result();
        l.job.reset();
        if (!r.scene) {
          Log::Error(r.error);
          l.op->failed = true;
          // The next load slides into slot i, so i must not advance here. The caller still holds
          // the operation and sees the failure there.
          loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        l.parsed = r.scene;
        l.op->progress = 0.9f;
      }
      ++i;
    }
  }

  // Checked late in the frame so a hold released during this frame's
  // updates switches at the end of this same frame.
  void EndFrame() override {
    for (auto& lp : loads) {
      AsyncLoad& l = *lp;
      if (!l.parsed || l.queued || !l.op->allowSceneActivation) continue;
      // The load stays in the list until the callback runs; this flag keeps it from being
      // scheduled twice.
      l.queued = true;
      // Used only for comparing addresses; the callback finds the load in the list again before
      // touching it.
      AsyncLoad* key = &l;
      Engine* e = &engine();
      e->AtEndOfFrame([e, key] {
        auto* m = e->FindModule<SceneManagerModule>();
        if (!m) return;
        for (size_t i = 0; i < m->loads.size(); ++i) {
          if (m->loads[i].get() != key) continue;
          // Taken out of the list before switching, because code woken by the switch may start
          // loads of its own and change the list.
          std::unique_ptr<AsyncLoad> load = std::move(m->loads[i]);
          m->loads.erase(m->loads.begin() + static_cast<std::ptrdiff_t>(i));
          SceneLoadResult r = m->Switch(*load->parsed, load->index);
          if (r.ok) {
            load->op->progress = 1.0f;
            load->op->isDone = true;
          } else {
            Log::Error(r.error);
            load->op->failed = true;
          }
          return;
        }
      });
    }
  }

  SceneLoadResult Switch(const ParsedScene& parsed, int index) {
    Engine& e = engine();
    // The new scene is built asleep beside the old one: a refusal costs the
    // running scene nothing, and on success the old one goes before anything
    // new wakes, so the new scene's awake calls already see its name.
    FrameEvents saved = e.events();
    // Both ways out below must reach EndBatch.
    e.BeginBatch();
    SceneLoadResult r = BuildScene(e, parsed);
    if (!r.ok) {
      for (GameObject* g : r.roots)
        if (g->alive()) e.DestroyImmediate(*g);
      for (GameObject* g : r.templates)
        if (g->alive()) e.DestroyImmediate(*g);
      e.EndBatch();
      // Undoes whatever the refused build and its removal did to this frame's events.
      e.events() = saved;
      return r;
    }
    // Templates are not among the roots, so they must be added or they would be unloaded with the
    // old scene.
    std::vector<GameObject*> keep = r.roots;
    keep.insert(keep.end(), r.templates.begin(), r.templates.end());
    e.UnloadScene(keep);
    activeIndex = index;
    // The list may have been reloaded since the load was requested. If index 4 now meets a list of
    // 3 scenes, the name becomes empty while activeIndex stays 4.
    activeName = index >= 0 && index < static_cast<int>(List().scenes.size()) ? List().scenes[index].name : "";
    haveScene = true;
    e.EndBatch();
    return r;
  }
};

SceneManagerModule& Manager() { return Engine::Get().Module<SceneManagerModule>(); }

}  // namespace

int SceneManager::BuildIndexOf(const std::string& name) {
  if (name.empty()) return -1;  // entries whose name was refused
  const auto& s = List().scenes;
  // With duplicate names the lowest index wins; the later ones can be reached by index only.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::SceneNameAt(int buildIndex) {
  const auto& s = List().scenes;
  return buildIndex >= 0 && buildIndex < static_cast<int>(s.size()) ? s[buildIndex].name : "";
}

// Only marks the list as stale; the next call that needs it does the reading.
void SceneManager::ReloadBuildList() { List().loaded = false; }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(List().scenes.size()); }

bool SceneManager::LoadScene(const std::string& name) {
  int i = Lookup(name);
  return i >= 0 && LoadScene(i);
}

// True means the files were read and a switch is scheduled; building can still fail at the end of
// the frame, which is only logged.
bool SceneManager::LoadScene(int buildIndex) {
  if (!ValidIndex(buildIndex)) return false;
  const BuildEntry& entry = List().scenes[buildIndex];
  SceneParseResult parsed = ParseSceneFile(entry.file);
  if (!parsed.scene) {
    Log::Error(parsed.error);
    return false;
  }
  SceneManagerModule& m = Manager();
  // Two calls in one frame may take tickets 5 and 6; the callback holding 5 then finds 6 pending
  // and does nothing. The ticket is taken after parsing, so a call whose files cannot be read does
  // not cancel an earlier one.
  std::uint64_t ticket = ++m.pendingSwitch;
  Engine* e = &Engine::Get();
  std::shared_ptr<const ParsedScene> scene = parsed.scene;
  e->AtEndOfFrame([e, ticket, scene, buildIndex] {
    auto* mod = e->FindModule<SceneManagerModule>();
    if (!mod || mod->pendingSwitch != ticket) return;
    SceneLoadResult r = mod->Switch(*scene, buildIndex);
    if (!r.ok) Log::Error(r.error);
  });
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  int i = Lookup(name);
  if (i < 0) {
    auto op = std::make_shared<AsyncOperation>();
    op->failed = true;
    return op;
  }
  return LoadSceneAsync(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  if (!ValidIndex(buildIndex)) {
    op->failed = true;
    return op;
  }
  auto load = std::make_unique<SceneManagerModule::AsyncLoad>();
  load->op = op;
  load->index = buildIndex;
  load->job = std::make_unique<SceneParseJob>(List().scenes[buildIndex].file);
  // From here BeginFrame drives the load. It takes no ticket, so a LoadScene call does not cancel
  // it.
  Manager().loads.push_back(std::move(load));
  return op;
}

// Looks the scene up without Lookup or ValidIndex, since those log and here the error belongs in
// the result. A LoadScene already waiting is not cancelled and still switches at the end of its
// frame.
SceneLoadResult SceneManager::LoadSceneNow(const std::string& name) {
  int i = BuildIndexOf(name);
  if (i < 0 || List().scenes[i].file.empty()) {
    SceneLoadResult r;
    r.error = Printable(i < 0 ? "Scene '" + name + "' is not in the build list" : UnusableEntry(i));
    return r;
  }
  SceneParseResult parsed = ParseSceneFile(List().scenes[i].file);
  if (!parsed.scene) {
    SceneLoadResult r;
    r.error = parsed.error;
    return r;
  }
  return Manager().Switch(*parsed.scene, i);
}

std::string SceneManager::activeSceneName() { return Manager().activeName; }
int SceneManager::activeSceneBuildIndex() { return Manager().activeIndex; }
// haveScene is set only after a successful build, so a refused first scene leaves this at 0.
int SceneManager::sceneCount() { return Manager().haveScene ? 1 : 0; }

}  // namespace eng
