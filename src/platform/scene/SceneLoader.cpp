// Scene files into scene objects. Reading (JSON and includes) is one pass,
// building another: the build runs inside an engine batch so nothing wakes
// until the whole scene stands, and any error backs every object out again.
#include "platform/scene/SceneLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetTreeLoaders.h"
#include "platform/scene/PackedNumbers.h"
#include "platform/scene/SceneReadPool.h"
#include "platform/scene/JsonTree.h"

namespace fs = std::filesystem;

namespace eng {

using json = JsonValue;

// Returns "" for a path that may be used, else the reason. The path is cut at both kinds of slash
// and a segment is refused only when it is exactly "..": "maps/../x" is refused, "maps/a..b"
// passes. Empty and "." segments pass too, which is why CanonicalBelow has to handle them.
std::string CheckAssetPath(const std::string& path) {
  if (path.empty()) return "empty path";
  if (path.find('\0') != std::string::npos) return "path contains a NUL byte";
  if (path[0] == '/' || path[0] == '\\') return "absolute path";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return "path leaves the assets folder";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// ------------------------------------------------------------------ parsed scene

class ParsedScene {
 public:
  struct File {
    std::string name;  // as written, for messages
    JsonTree tree;
    // A view that points at `tree` above, so a File must keep its address once `doc` is set.
    JsonValue doc;  // its root object
  };
  // Held by pointer so that a File and its tree stay put while the list grows; the include map and
  // the entries waiting in the parse queue all point into them.
  std::vector<std::unique_ptr<File>> files;  // files[0] is the scene itself
  // Keyed by the entry and not by the path: a file named by two include entries is read twice and
  // stands as two Files, each with its own scope of ids.
  std::unordered_map<const void*, const File*> includes;  // include entry (its id) -> its file
};

namespace {

// The name an object gets: its "name", else the name of the template it places, else "GameObject",
// which is also the answer for an entry that is no object. The view points into the entry's tree
// and is good only as long as that tree lives.
std::string_view ObjectNameView(const json& entry) {
  if (entry.is_object()) {
    if (json it = entry.find("name"); it.is_string()) return it.get_string();
    if (json t = entry.find("template"); t.is_string()) return t.get_string();
  }
  return "GameObject";
}

std::string ObjectName(const json& entry) { return std::string(ObjectNameView(entry)); }

std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// "" once the file is in `out`, else why not, in words for a message.
std::string ReadSceneText(const std::string& path, std::string& out) {
  std::string why;
  switch (ReadAsset(path, out, why, kMaxSceneFileBytes)) {
    case DataFileState::Ok: return "";
    case DataFileState::Missing: return "no such file";
    case DataFileState::Refused: break;
  }
  return why;
}

// The last segments of a long object path: a message about deep nesting
// should name the spot, not repeat hundreds of names.
std::string ShortPath(const std::string& path) {
  // With six slashes or more, the first two and the last three names are kept: "a/b/c/d/e/f/g" has
  // its fourth slash before "e", so it becomes "a/b/.../e/f/g".
  std::vector<size_t> slashes;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/') slashes.push_back(i);
  if (slashes.size() < 6) return path;
  return path.substr(0, slashes[1]) + "/.../" + path.substr(slashes[slashes.size() - 3] + 1);
}

// The start of a long quoted value: enough to find it in the file.
std::string Excerpt(const std::string& text) {
  constexpr size_t kMax = 80;
  if (text.size() <= kMax) return text;
  // `cut` is the first byte to drop. If that is a UTF-8 continuation byte, the character before it
  // would be split, so the cut moves back to its lead byte: a three-byte character at 79 to 81
  // leaves 79 bytes kept.
  size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return text.substr(0, cut) + "...";
}

// Levels of arrays and objects in a value (0 for a number), counted without
// recursion and only up to limit + 1.
int NestingOf(const json& v, int limit) {
  if (!v.is_structured()) return 0;
  // Answers the common case without allocating the stack below. An empty list or object counts as
  // one level as well.
  bool flat = true;  // most values: a number, a string or a short list of them
  for (const json item : v)
    if (item.is_structured()) flat = false;
  if (flat) return 1;
  struct Item {
    json value;
    int depth;
  };
  std::vector<Item> stack{{v, 0}};
  int deepest = 0;
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    if (!it.value.is_structured()) continue;
    // Depth counts containers, so [[1], 2] gives 2: the outer list is level 1, the inner one level
    // 2, and the numbers add nothing.
    const int d = it.depth + 1;
    deepest = std::max(deepest, d);
    // Stops at the first container past the limit, so the caller may only compare the answer with
    // `limit` and not take it as the full depth.
    if (deepest > limit) return deepest;
    for (json child : it.value) stack.push_back({child, d});
  }
  return deepest;
}

// Resolves links in the part of the path that exists and keeps the rest, so a file that is not
// there still gets a comparable path. When the file system reports an error, the path is only
// tidied as text.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return fs::path(path).lexically_normal().string();
  return p.string();
}

// Canonical(base + "/" + rel) for a `rel` that CheckAssetPath let through,
// given base's real path: the folders above are resolved once per load and
// only the steps of `rel` are looked at. Any link or odd step among them
// takes the full resolution.
std::string CanonicalBelow(const std::string& baseCanon, const std::string& rel, const std::string& full) {
  std::string at = baseCanon;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t slash = rel.find('/', start);
    if (slash == std::string::npos) slash = rel.size();
    const std::string_view step(rel.data() + start, slash - start);
    // An empty step comes from a doubled or trailing slash, such as "a//b" or "a/". Appending it
    // as written would give a second spelling of one path, and the loop check compares spellings.
    if (step.empty() || step == "." || step == "..") return Canonical(full);
    if (at.empty() || at.back() != '/') at += '/';
    at += step;
    struct stat st {};
    // lstat and not stat: stat would follow a link and report its target, so the link test below
    // would never see one.
    if (::lstat(at.c_str(), &st) != 0) {
      // Missing from here on: weakly canonical keeps the rest as written.
      if (errno == ENOENT || errno == ENOTDIR) {
        // `at` already ends with the missing step, so the rest is copied from its slash on: below
        // "/assets" with "a" missing, "a/b/c" gives "/assets/a" and then "/b/c".
        if (slash < rel.size()) at.append(rel, slash, std::string::npos);
        return at;
      }
      return Canonical(full);
    }
    if (S_ISLNK(st.st_mode)) return Canonical(full);
    start = slash + 1;
  }
  return at;
}

}  // namespace

// ------------------------------------------------------------------ parse job

struct SceneParseJob::Impl {
  // An include entry found in a file, and "FILE: OBJECT/PATH" of it.
  struct Found {
    json entry;
    std::string where;
  };
  // A file read and parsed with the includes it names, or why not, worded
  // as the load reports it.
  struct Outcome {
    // Set only when the whole read succeeded; otherwise it stays null and `error` holds the
    // message. RunOne tells the two cases apart by this pointer alone.
    std::unique_ptr<ParsedScene::File> file;
    std::vector<Found> includes;
    std::string error;
  };
  struct Item {
    std::string fullPath;
    std::string name;
    std::string text;
    bool haveText = false;
    // Serves both the nesting limit and the loop check in Enqueue. It holds the ancestors of one
    // file and not all files read, so two entries side by side may name the same file.
    std::vector<std::string> chain;       // canonical paths of the including files, then this one
    std::vector<std::string> chainNames;  // the same, as written
    // Stays invalid for the scene's own file, which no entry names; RunOne then leaves the include
    // map alone.
    json entry;                           // the include entry naming this file
    // Shared with the task given to the pool, so the Outcome lives until both the queue item and
    // the task have let go of it.
    std::shared_ptr<Outcome> read;        // set while a pool thread may be reading it
    SceneReadPool::Ticket ticket = 0;
  };
  std::string baseDir;
  // Taken from the front and filled at the back, so files are handled level by level. The order of
  // files and errors follows from the scene alone, whichever read ends first.
  std::deque<Item> queue;
  std::shared_ptr<ParsedScene> scene = std::make_shared<ParsedScene>();
  std::vector<std::string> errors;
  int done = 0;
  bool finished = false;
  std::string baseCanon;           // real path of baseDir, resolved once per load
  // Included files are read ahead on other threads; declared last, so it
  // stops before anything above goes.
  std::unique_ptr<SceneReadPool> pool;

  void Enqueue(const ParsedScene::File& from, const Item& parent, const json& entry, const std::string& where);
  // `names`: the objects above `list`, the first one a template when
  // `inTemplate`.
  static void FindIncludes(const ParsedScene::File& file, const json& list, bool topTemplates, bool inTemplate,
                           int depth, std::vector<std::string_view>& names, std::vector<Found>& out);
  void RunOne();
  // Static because it also runs on pool threads: it works on its arguments alone and must not
  // touch the job's queue, errors or scene. `where` is the including object's place for read
  // errors, or null for the scene's own file.
  static void ReadAndParse(const std::string& fullPath, const std::string& name, const std::string* where,
                           std::string& text, bool haveText, Outcome& out);
};

// Checks one include entry and queues its file. It runs in the thread that steps the job, as it
// changes `errors` and `queue`. A refused entry adds an error and queues nothing, and the job goes
// on, so one load can report several bad includes.
void SceneParseJob::Impl::Enqueue(const ParsedScene::File& from, const Item& parent, const json& entry,
                                  const std::string& where) {
  const json inc = entry.find("include");
  if (!inc.is_string()) {
    errors.push_back(where + ": include: expected a path string, got " + inc.type_name());
    return;
  }
  std::string rel = inc.str();
  std::string bad = CheckAssetPath(rel);
  if (!bad.empty()) {
    errors.push_back(where + ": include \"" + rel + "\": " + bad);
    return;
  }
  std::string full = (fs::path(baseDir) / rel).string();
  if (baseCanon.empty()) baseCanon = Canonical(baseDir);
  const std::string& base = baseCanon;
  // The test that follows wants the base as a whole folder and not just as leading text: with the
  // base "/g/assets", the path "/g/assets2/x" matches in its first characters but goes on with "2"
  // where a "/" must stand.
  std::string canon = CanonicalBelow(base, rel, full);
  // A link inside the assets folder may still point out of it.
  if (canon.compare(0, base.size(), base) != 0 || (canon.size() > base.size() && canon[base.size()] != '/')) {
    errors.push_back(where + ": include \"" + rel + "\": path leaves the assets folder");
    return;
  }
  // The chain counts the scene's own file too, so at most kMaxIncludeNesting files stand in one
  // chain, the scene among them.
  if (parent.chain.size() >= static_cast<size_t>(kMaxIncludeNesting)) {
    errors.push_back(where + ": include \"" + rel + "\": files include each other deeper than " +
                     std::to_string(kMaxIncludeNesting) + " levels");
    return;
  }
  // Real paths are compared, so two spellings or a link to the same file are still found, while
  // the message shows the names as written: a.json including b.json including a.json reads "a.json
  // -> b.json -> a.json".
  for (size_t i = 0; i < parent.chain.size(); ++i) {
    if (parent.chain[i] != canon) continue;
    std::string loop;
    for (size_t j = i; j < parent.chainNames.size(); ++j) loop += parent.chainNames[j] + " -> ";
    errors.push_back(where + ": include \"" + rel + "\": include loop: " + loop + rel);
    return;
  }
  (void)from;
  Item next;
  next.fullPath = full;
  next.name = rel;
  next.chain = parent.chain;
  next.chain.push_back(canon);
  next.chainNames = parent.chainNames;
  next.chainNames.push_back(rel);
  next.entry = entry;
  // Made at the first include, so a scene without includes goes without a pool.
  if (!pool) pool = std::make_unique<SceneReadPool>();
  next.read = std::make_shared<Outcome>();
  // The task holds its own copies of the paths and of `where`, since this call returns and the
  // item is moved into the queue while the task may still be running. Only the Outcome is shared,
  // and RunOne leaves it alone until Finish returns.
  next.ticket = pool->Post([read = next.read, fullPath = next.fullPath, name = next.name, where](std::string& text) {
    ReadAndParse(fullPath, name, &where, text, false, *read);
  });
  queue.push_back(std::move(next));
}

// Walks the object lists of one file depth first and adds each include entry to `out` with the
// place it stands at. It reports no faults: entries of the wrong shape are passed over here and
// worded by the build.
void SceneParseJob::Impl::FindIncludes(const ParsedScene::File& file, const json& list, bool topTemplates,
                                       bool inTemplate, int depth, std::vector<std::string_view>& names,
                                       std::vector<Found>& out) {
  // Deeper lists are refused by the build, which sees the whole hierarchy.
  if (!list.is_array() || depth > kMaxChildDepth) return;
  for (const json e : list) {
    if (!e.is_object()) continue;
    if (e.contains("include")) {
      // Includes among the template roots are refused by the build. The
      // object's path is spelled out only for an include below it; most
      // objects have none.
      if (!topTemplates) {
        // Gives for instance "level.json: template:Tank/Turret" for an include among the children
        // of Turret, and "level.json: (root)" for one in the top object list.
        std::string where = file.name + ": ";
        if (names.empty()) where += "(root)";
        const size_t start = where.size();
        for (size_t i = 0; i < names.size(); ++i) {
          if (where.size() > start) where += '/';  // as JoinPath: no slash after an empty start
          if (i == 0 && inTemplate) where += "template:";
          where += names[i];
        }
        out.push_back({e, std::move(where)});
      }
      // The entry stands for the objects of another file, so nothing below it is walked; the build
      // reports any other key beside "include".
      continue;
    }
    json ch = e.find("children");
    if (!ch.valid()) continue;
    // `names` works as a stack shared by the whole walk: it holds exactly the ancestors of the
    // list being walked, so each push needs its pop after the recursion. The views stay good
    // because the file's tree is not changed meanwhile.
    names.push_back(ObjectNameView(e));
    // Below the template list `topTemplates` turns into `inTemplate`, which stays set for the rest
    // of that branch and gives the first name its "template:" prefix.
    FindIncludes(file, ch, false, inTemplate || topTemplates, depth + 1, names, out);
    names.pop_back();
  }
}

void SceneParseJob::Impl::ReadAndParse(const std::string& fullPath, const std::string& name,
                                       const std::string* where, std::string& text, bool haveText, Outcome& out) {
  if (!haveText) {
    // The buffer comes from the caller and may hold older text, so it is emptied before the read.
    text.clear();
    if (std::string why = ReadSceneText(fullPath, text); !why.empty()) {
      out.error = where ? *where + ": include \"" + name + "\": " + why : name + ": " + why;
      return;
    }
  }
  auto file = std::make_unique<ParsedScene::File>();
  file->name = name;
  // Well-formed files within the nesting bound take the fast read alone; the
  // rest go the long way, which finds the fault and words it.
  if (!file->tree.ParseStrict(text, kMaxJsonNesting)) {
    // The nesting is measured before the full parser runs, so text nested too deeply is refused
    // without being handed to Parse. Shallow text that merely failed the strict read goes on to
    // Parse below, which may still accept it.
    if (std::string deep = CheckJsonNesting(text, kMaxJsonNesting); !deep.empty()) {
      out.error = name + ": " + deep + " (objects nest at most " + std::to_string(kMaxChildDepth) +
                  " levels of children, field values " + std::to_string(kMaxFieldNesting) + ")";
      return;
    }
    if (std::string why; !file->tree.Parse(text, why)) {
      out.error = name + ": malformed JSON: " + why;
      return;
    }
  }
  file->doc = file->tree.root();
  if (!file->doc.is_object()) {
    out.error = name + ": a scene file holds one JSON object, got " + std::string(file->doc.type_name());
    return;
  }
  std::vector<std::string_view> names;
  // Templates are walked before objects, so their includes come first in the queue and in the
  // order of files.
  if (json t = file->doc.find("templates"); t.valid()) FindIncludes(*file, t, true, false, 0, names, out.includes);
  if (json o = file->doc.find("objects"); o.valid()) FindIncludes(*file, o, false, false, 0, names, out.includes);
  // Done last, after each check that can fail. Only the pointer moves, so the views in
  // `out.includes` still point at the same tree.
  out.file = std::move(file);
}

// Takes one file off the queue, waits for its read if a pool thread has it, and adds the file and
// its includes to the scene. A failed file only leaves an error behind; the files still queued are
// read all the same, so their errors are reported too.
void SceneParseJob::Impl::RunOne() {
  Item item = std::move(queue.front());
  queue.pop_front();
  ++done;
  Outcome here;
  Outcome& got = item.read ? *item.read : here;
  if (item.read) {
    // Nothing in `got` may be looked at before this returns, as the pool thread may still be
    // writing it.
    pool->Finish(item.ticket);
  } else {
    // Only the scene's own file is read here (includes go through the
    // pool); its text goes as soon as it is parsed.
    std::string text = std::move(item.text);
    ReadAndParse(item.fullPath, item.name, nullptr, text, item.haveText, got);
  }
  if (!got.file) {
    errors.push_back(std::move(got.error));
    return;
  }
  std::unique_ptr<ParsedScene::File> file = std::move(got.file);
  const ParsedScene::File& ref = *file;
  // Ties the entry in the including file to the file it names; the build finds the file again by
  // this id. `ref` stays good after the move below, since the File itself does not move.
  if (item.entry.valid()) scene->includes[item.entry.id()] = &ref;
  scene->files.push_back(std::move(file));
  for (const Found& f : got.includes) Enqueue(ref, item, f.entry, f.where);
}

SceneParseJob::SceneParseJob(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->baseDir = AssetsDir();
  Impl::Item item;
  item.name = path;
  // The scene's own file may be given by an absolute path and is then used as it stands. A
  // relative path has to pass the same check as an include.
  if (!path.empty() && path[0] == '/') {
    item.fullPath = path;
  } else {
    std::string bad = CheckAssetPath(path);
    if (!bad.empty()) {
      // The job ends here with an error and an empty queue, so Step returns true at once and
      // Result gives the message.
      impl_->errors.push_back(path + ": " + bad);
      impl_->finished = true;
      return;
    }
    item.fullPath = (fs::path(impl_->baseDir) / path).string();
  }
  // The chain starts with the scene itself, so an include that leads back to the scene file is
  // found as a loop.
  item.chain.push_back(Canonical(item.fullPath));
  item.chainNames.push_back(path);
  impl_->queue.push_back(std::move(item));
}

SceneParseJob::SceneParseJob(const std::string& jsonText, const std::string& fileNameForMessages,
                             const std::string& baseDir)
    : impl_(std::make_unique<Impl>()) {
  impl_->baseDir = baseDir.empty() ? AssetsDir() : baseDir;
  Impl::Item item;
  item.name = fileNameForMessages;
  item.text = jsonText;
  item.haveText = true;
  // The text need not come from a real file. Its name is still placed below the base folder, so an
  // include of that same name counts as a loop.
  item.chain.push_back(Canonical((fs::path(impl_->baseDir) / fileNameForMessages).string()));
  item.chainNames.push_back(fileNameForMessages);
  impl_->queue.push_back(std::move(item));
}

// Defaulted here and not in the header because destroying the unique_ptr needs the complete Impl.
SceneParseJob::~SceneParseJob() = default;

// Handles at most one file per call, so a caller can spread a load over several frames; it returns
// true once there is no more to do and may be called again after that. The queue is tested after
// RunOne, which may have added to it.
bool SceneParseJob::Step() {
  if (!impl_->finished && !impl_->queue.empty()) impl_->RunOne();
  if (impl_->queue.empty()) impl_->finished = true;
  return impl_->finished;
}

bool SceneParseJob::finished() const { return impl_->finished; }

// The total counts only files found so far, so the value can fall: 5 files done with 1 queued
// gives 0.83, and if the sixth names ten more it becomes 6 of 16, or 0.38. The cap keeps 1.0 for a
// finished job.
float SceneParseJob::progress() const {
  if (impl_->finished) return 1.0f;
  float total = static_cast<float>(impl_->done + static_cast<int>(impl_->queue.size()));
  return total > 0 ? std::min(0.99f, static_cast<float>(impl_->done) / total) : 0.0f;
}

// The scene is handed out only when no file had an error; a single bad include withholds all of
// it.
SceneParseResult SceneParseJob::Result() const {
  SceneParseResult r;
  if (!impl_->finished) {
    r.error = "scene is still being read";
    return r;
  }
  if (!impl_->errors.empty()) {
    // One line per error: file text quoted in them cannot add lines.
    for (size_t i = 0; i < impl_->errors.size(); ++i) {
      if (i) r.error += '\n';
      r.error += Printable(impl_->errors[i]);
    }
    return r;
  }
  r.scene = impl_->scene;
  return r;
}

SceneParseResult ParseSceneFile(const std::string& path) {
  SceneParseJob job(path);
  while (!job.Step()) {
  }
  return job.Result();
}

SceneParseResult ParseSceneText(const std::string& jsonText, const std::string& fileNameForMessages,
                                const std::string& baseDir) {
  SceneParseJob job(jsonText, fileNameForMessages, baseDir);
  while (!job.Step()) {
  }
  return job.Result();
}

// ------------------------------------------------------------------ values

namespace {

std::string Got(const json& v) { return std::string(", got ") + v.type_name(); }

// The Read overloads share one contract: "" means `out` was set, any other text is the reason and
// `out` is left as it was. The readers of fields and object keys below rely on both halves.
std::string Read(const json& v, bool& out) {
  if (!v.is_boolean()) return "expected true or false" + Got(v);
  out = v.get_bool();
  return "";
}
std::string Read(const json& v, int& out) {
  // An unsigned number is compared as unsigned, because get_int would cast it:
  // 18446744073709551615 would come out as -1 and pass the range test.
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() ? v.get_uint() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (v.get_int() > std::numeric_limits<int>::max() ||
                                  v.get_int() < std::numeric_limits<int>::min()))
      return "integer out of range";
    out = static_cast<int>(v.get_int());
    return "";
  }
  // A number written as a float is refused even when it is whole, such as 3.0.
  if (v.is_number_float()) return "expected an integer, got " + v.dump();
  return "expected an integer" + Got(v);
}
// Finite and within float range: 1e39 would become infinity unnoticed.
std::string Read(const json& v, float& out) {
  if (!v.is_number()) return "expected a number" + Got(v);
  const double d = v.get_double();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return "number " + v.dump() + " is outside the float range";
  out = static_cast<float>(d);
  return "";
}
std::string Read(const json& v, std::string& out) {
  if (!v.is_string()) return "expected a string" + Got(v);
  out = v.str();
  return "";
}
// Fills `out`, which needs room for `maxN` numbers, and may leave it half written when a later
// item is wrong. The callers therefore read into a local array and touch their own result only on
// success.
std::string ReadFloats(const json& v, float* out, size_t minN, size_t maxN, const char* shape) {
  if (!v.is_array() || v.size() < minN || v.size() > maxN) return std::string("expected ") + shape + Got(v);
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return std::string("expected ") + shape + ", item " + std::to_string(i) + " is " + v[i].type_name();
    if (std::string e = Read(v[i], out[i]); !e.empty()) return "item " + std::to_string(i) + ": " + e;
  }
  return "";
}
std::string Read(const json& v, Vector2& out) {
  float f[2];
  std::string e = ReadFloats(v, f, 2, 2, "[x, y]");
  if (e.empty()) out = {f[0], f[1]};
  return e;
}
std::string Read(const json& v, Vector3& out) {
  float f[3];
  std::string e = ReadFloats(v, f, 3, 3, "[x, y, z]");
  if (e.empty()) out = {f[0], f[1], f[2]};
  return e;
}
std::string Read(const json& v, Quaternion& out) {
  float f[3];
  std::string e = ReadFloats(v, f, 3, 3, "Euler angles [x, y, z]");
  if (e.empty()) out = Quaternion::Euler(f[0], f[1], f[2]);
  return e;
}
std::string Read(const json& v, Color& out) {
  // With three numbers the fourth keeps this 1, so a color given without alpha is opaque.
  float f[4] = {0, 0, 0, 1};
  std::string e = ReadFloats(v, f, 3, 4, "[r, g, b] or [r, g, b, a]");
  if (e.empty()) out = {f[0], f[1], f[2], f[3]};
  return e;
}

template <class T>
std::string ApplyList(void* addr, const json& v);

template <class T>
std::string ApplyValue(void* addr, bool isList, const json& v) {
  // `addr` must point at a T, or at a std::vector<T> for a list. The casts check nothing, so the
  // field's declared type and the T chosen in ApplyField have to agree.
  if (!isList) {
    T tmp{};
    std::string e = Read(v, tmp);
    if (e.empty()) *static_cast<T*>(addr) = std::move(tmp);
    return e;
  }
  // Decided while compiling, not just while running: items of std::vector<bool> cannot bind to the
  // bool& that Read takes, so ApplyList<bool> must not be instantiated at all.
  if constexpr (std::is_same_v<T, bool>) {
    return "list of booleans is not supported";
  } else {
    return ApplyList<T>(addr, v);
  }
}

template <class T>
std::string ApplyList(void* addr, const json& v) {
  // Only lists of floats may come packed. "int16/100:lgA=" holds the bytes 0x96 and 0x00, which is
  // 150 in hundredths, and so gives a list with the one value 1.5. A string without the prefix
  // falls through to the "expected a list" message.
  if constexpr (std::is_same_v<T, float>) {
    if (v.is_string() && IsPackedNumbers(v.get_string())) {
      std::vector<float> tmp;
      std::string e;
      if (!UnpackNumbers(v.get_string(), tmp, e)) return e;
      *static_cast<std::vector<float>*>(addr) = std::move(tmp);
      return "";
    }
  }
  if (!v.is_array()) return "expected a list" + Got(v);
  // Items are read into a list apart and moved over at the end, so a bad item leaves the field
  // with its old content.
  std::vector<T> tmp(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    std::string e = Read(v[i], tmp[i]);
    if (!e.empty()) return "item " + std::to_string(i) + ": " + e;
  }
  *static_cast<std::vector<T>*>(addr) = std::move(tmp);
  return "";
}

// ------------------------------------------------------------------ builder

class Builder {
 public:
  Builder(Engine& engine, const ParsedScene& scene) : engine_(engine), scene_(scene) {}
  SceneLoadResult Run();

 private:
  using File = ParsedScene::File;
  // The ids of one file. Its templates and its scene objects share them, so an id may be used once
  // among both.
  struct Scope {
    std::unordered_map<std::string, GameObject*> ids;
  };
  struct TemplateDecl;
  // Where an entry comes from. Objects of an included file get that file and its scope but keep
  // the owner, so an include inside a template still belongs to the template. The owner decides
  // whether placements are put off, which list a reference goes to and whether absolute paths are
  // allowed.
  struct Ctx {
    const File* file;
    Scope* scope;
    TemplateDecl* owner;  // null for scene objects
  };
  // A reference kept back until its target can exist. `slot` is the index in a list field and 0
  // for a single one; `text` is a view into the parsed scene, which has to outlive the builder.
  struct PendingRef {
    Component* component;
    const FieldInfo* field;
    size_t slot;
    json text;
    Ctx ctx;
  };
  // A template placed inside another template, kept until Complete. `sibling` is the place it has
  // among the children in the file, because the children after it are built first.
  struct Placement {
    json entry;
    Ctx ctx;
    Transform* parent;
    int sibling;
  };
  struct TemplateDecl {
    GameObject* root = nullptr;
    Ctx ctx{};
    json entry;
    std::vector<Placement> placements;
    std::vector<PendingRef> refs;
    int state = 0;  // 0 waiting, 1 being completed, 2 done, 3 refused
  };

  // `path` is empty for faults of the file as a whole. After kMaxErrors messages the rest are only
  // counted, which still leaves `errors_` filled and the load failed.
  void Error(const File* file, const std::string& path, const std::string& what) {
    // One line per error: file text quoted in it cannot add lines.
    if (errors_.size() < kMaxErrors) errors_.push_back(Printable(file->name + ": " + (path.empty() ? "" : path + ": ") + what));
    else ++dropped_;
  }
  static std::string TooDeep() {
    return "children nested deeper than " + std::to_string(kMaxChildDepth) + " levels";
  }
  // Read from the live hierarchy up to the root, so it works for objects made by copying as well.
  // Only a template without a parent gets the prefix: "template:Tank/Turret".
  std::string PathOf(const GameObject* go) const {
    std::string path;
    const Transform* t = &go->transform();
    while (t) {
      const GameObject& g = t->gameObject();
      std::string name = (!t->parent() && g.isTemplate() ? "template:" : "") + g.name();
      path = path.empty() ? name : name + "/" + path;
      t = t->parent();
    }
    return path;
  }
  // Levels of parents an object placed under `parent` gets.
  static int DepthBelow(const Transform* parent) {
    int d = 0;
    for (const Transform* t = parent; t; t = t->parent()) ++d;
    return d;
  }
  // Levels of children below `root`, walked without recursion.
  static int HeightOf(const GameObject& root) {
    int height = 0;
    std::vector<std::pair<const Transform*, int>> stack{{&root.transform(), 0}};
    while (!stack.empty()) {
      auto [t, d] = stack.back();
      stack.pop_back();
      height = std::max(height, d);
      for (const Transform* c : t->children()) stack.push_back({c, d + 1});
    }
    return height;
  }
  std::string FieldWhere(const Component& c, const FieldInfo& f) const {
    return PathOf(&c.gameObject()) + ": " + c.className() + ": field " + f.name;
  }
  // Made at the first call for a file. The scope is held by pointer, so the address kept in each
  // Ctx stays good while the map grows.
  Scope* ScopeOf(const File* f) {
    auto& s = scopes_[f];
    if (!s) s = std::make_unique<Scope>();
    return s.get();
  }

  void DeclareTemplates(const File& file);
  // `depth`: levels of parents the objects built get (0 for roots).
  int BuildEntries(const json& list, const Ctx& ctx, Transform* parent, const std::string& parentPath, int sibling,
                   int depth);
  int BuildEntry(const json& e, const Ctx& ctx, Transform* parent, const std::string& parentPath, int sibling,
                 int depth);
  GameObject* BuildObject(const json& e, const std::string& name, const Ctx& ctx, Transform* parent,
                          const std::string& path, bool asTemplate, int depth);
  void ApplyObjectKeys(GameObject& go, const json& e, const Ctx& ctx, const std::string& path, bool placement);
  void BuildComponent(GameObject& go, const json& c, const Ctx& ctx, const std::string& path);
  void ApplyField(Component& c, const FieldInfo& f, const json& v, const Ctx& ctx);
  void AddRef(Component& c, const FieldInfo& f, size_t slot, const json& v, const Ctx& ctx);
  GameObject* Place(const json& e, const Ctx& ctx, Transform* parent, const std::string& path);
  void Complete(TemplateDecl& t);
  void ResolveRef(const PendingRef& r);
  std::string Resolve(const std::string& text, GameObject* holder, const Ctx& ctx, GameObject*& go, Component*& comp);
  void BackOut();

  static constexpr size_t kMaxErrors = 50;
  Engine& engine_;
  const ParsedScene& scene_;
  std::vector<std::string> errors_;
  size_t dropped_ = 0;
  std::unordered_map<const File*, std::unique_ptr<Scope>> scopes_;
  // A kind without any loader is remembered as well, as two null pointers.
  std::unordered_map<const FieldInfo*, std::pair<const AssetRegistry::Loader*, const AssetTreeLoaders::Loader*>>
      assetLoaders_;
  // A deque because growing it leaves the elements where they are: the name map and each
  // Ctx::owner hold pointers to them.
  std::deque<TemplateDecl> templates_;
  std::unordered_map<std::string, TemplateDecl*> templateByName_;
  int completing_ = 0;  // templates being completed inside one another
  // Scene objects without a parent, in the order they were made: the start of absolute references,
  // the list to back out on failure and the roots of the result. Template roots are kept out.
  std::vector<GameObject*> roots_;
  std::vector<PendingRef> sceneRefs_;
  std::vector<std::string_view> parts_;  // scratch of Resolve
};

// Builds the objects each template holds itself and leaves its placements and references to
// Complete. Run declares the templates of all files first, so a template may place one that is
// declared later or in another file. Template names are shared by all files, while ids are not.
void Builder::DeclareTemplates(const File& file) {
  json list = file.doc.find("templates");
  if (!list.valid()) return;
  if (!list.is_array()) {
    Error(&file, "", "templates: expected a list" + Got(list));
    return;
  }
  Ctx base{&file, ScopeOf(&file), nullptr};
  for (const json e : list) {
    std::string name = ObjectName(e);
    std::string path = "template:" + name;
    if (!e.is_object()) {
      Error(&file, path, "expected an object" + Got(e));
      continue;
    }
    if (e.contains("include")) {
      Error(&file, path, "an include cannot stand in the template list");
      continue;
    }
    if (e.contains("template")) {
      Error(&file, path, "a template cannot be a placement of another template");
      continue;
    }
    if (templateByName_.count(name)) {
      Error(&file, path, "template \"" + name + "\" is declared twice");
      continue;
    }
    TemplateDecl& decl = templates_.emplace_back();
    decl.entry = e;
    decl.ctx = base;
    decl.ctx.owner = &decl;
    templateByName_[name] = &decl;
    decl.root = BuildObject(e, name, decl.ctx, nullptr, path, true, 0);
  }
}

// Returns how many places among the siblings the list has taken. An include may take several: in
// [A, an include of three objects, B], A is 0, the included objects are 1 to 3 and B is 4.
int Builder::BuildEntries(const json& list, const Ctx& ctx, Transform* parent, const std::string& parentPath,
                          int sibling, int depth) {
  if (depth > kMaxChildDepth) {
    Error(ctx.file, ShortPath(parentPath), TooDeep());
    return 0;
  }
  int n = 0;
  for (const json e : list) n += BuildEntry(e, ctx, parent, parentPath, sibling + n, depth);
  return n;
}

int Builder::BuildEntry(const json& e, const Ctx& ctx, Transform* parent, const std::string& parentPath,
                        int sibling, int depth) {
  if (!e.is_object()) {
    Error(ctx.file, parentPath, "object entry: expected an object" + Got(e));
    return 0;
  }
  if (e.contains("include")) {
    for (const json v : e)
      if (const std::string k(v.key()); k != "include") Error(ctx.file, parentPath, "include: unknown key \"" + k + "\" beside \"include\"");
    auto it = scene_.includes.find(e.id());
    if (it == scene_.includes.end()) {
      Error(ctx.file, parentPath, "include: file was not read");
      return 0;
    }
    const File* inc = it->second;
    // The depth and the sibling index go on unchanged below, since the included objects stand
    // where the entry stood and not one level under it.
    Ctx sub{inc, ScopeOf(inc), ctx.owner};
    json objs = inc->doc.find("objects");
    if (!objs.valid()) return 0;
    if (!objs.is_array()) {
      Error(inc, "", "objects: expected a list" + Got(objs));
      return 0;
    }
    return BuildEntries(objs, sub, parent, parentPath, sibling, depth);
  }
  const std::string name = ObjectName(e);
  std::string path = JoinPath(parentPath, name);
  if (e.contains("template")) {
    if (ctx.owner) {
      // Inside a template the placed template may not be complete yet.
      ctx.owner->placements.push_back({e, ctx, parent, sibling});
    } else {
      Place(e, ctx, parent, path);
    }
    // Counted even when nothing was built yet, so the entries after a put-off placement get the
    // right sibling index.
    return 1;
  }
  BuildObject(e, name, ctx, parent, path, false, depth);
  return 1;
}

GameObject* Builder::BuildObject(const json& e, const std::string& name, const Ctx& ctx, Transform* parent,
                                 const std::string& path, bool asTemplate, int depth) {
  GameObject& go = asTemplate ? engine_.CreateTemplate(name) : engine_.CreateObject(name, parent);
  // Noted before any key or component is read, so BackOut also finds this object if something
  // later throws.
  if (!parent && !asTemplate) roots_.push_back(&go);
  ApplyObjectKeys(go, e, ctx, path, false);
  if (json it = e.find("components"); it.valid()) {
    if (!it.is_array()) {
      Error(ctx.file, path, "components: expected a list" + Got(it));
    } else {
      for (const json c : it) BuildComponent(go, c, ctx, path);
    }
  }
  if (json it = e.find("children"); it.valid()) {
    if (!it.is_array()) Error(ctx.file, path, "children: expected a list" + Got(it));
    else BuildEntries(it, ctx, &go.transform(), path, 0, depth + 1);
  }
  return &go;
}

// Applies the keys an object and a placement have in common; `placement` tells which other keys
// may stand beside them. A key that is not given leaves the object's value alone, which for a
// placement is what it took from the template.
void Builder::ApplyObjectKeys(GameObject& go, const json& e, const Ctx& ctx, const std::string& path,
                              bool placement) {
  for (const json v : e) {
    const std::string_view key = v.key();
    std::string err;
    if (key == "name") {
      if (!v.is_string()) err = "expected a string" + Got(v);  // the name itself was taken by ObjectName
    } else if (key == "id") {
      std::string id;
      err = Read(v, id);
      if (err.empty()) {
        if (id.empty()) err = "empty id";
        else if (!ctx.scope->ids.emplace(id, &go).second) err = "id \"" + id + "\" is used twice in this file";
      }
    } else if (key == "tag") {
      std::string tag;
      err = Read(v, tag);
      if (err.empty()) go.SetTag(tag);
    } else if (key == "layer") {
      int layer = 0;
      err = Read(v, layer);
      if (err.empty() && (layer < 0 || layer > 31)) err = "layer " + std::to_string(layer) + " is outside 0..31";
      if (err.empty()) go.SetLayer(layer);
    } else if (key == "active") {
      bool on = true;
      err = Read(v, on);
      if (err.empty()) go.SetActive(on);
    } else if (key == "position") {
      Vector3 p;
      err = Read(v, p);
      if (err.empty()) go.transform().SetLocalPosition(p);
    } else if (key == "rotation") {
      Quaternion q;
      err = Read(v, q);
      if (err.empty()) go.transform().SetLocalRotation(q);
    } else if (key == "scale") {
      Vector3 s;
      err = Read(v, s);
      if (err.empty()) go.transform().SetLocalScale(s);
    } else if (placement && key == "template") {
      // Already used by Place, so it is passed over here; in the same way BuildObject reads
      // "components" and "children" itself.
      continue;
    } else if (!placement && (key == "components" || key == "children")) {
      continue;
    } else {
      err = placement && (key == "components" || key == "children")
                ? "a placement takes no \"" + std::string(key) + "\"; change the template instead"
                : "unknown key \"" + std::string(key) + "\"";
      Error(ctx.file, path, err);
      continue;
    }
    if (!err.empty()) Error(ctx.file, path, std::string(key) + ": " + err);
  }
}

void Builder::BuildComponent(GameObject& go, const json& c, const Ctx& ctx, const std::string& path) {
  if (!c.is_object()) {
    Error(ctx.file, path, "component: expected an object" + Got(c));
    return;
  }
  json cls = c.find("class");
  if (!cls.is_string()) {
    Error(ctx.file, path, "component: \"class\" must name a class");
    return;
  }
  const std::string name = cls.str();
  const ClassInfo* info = ClassRegistry::Find(name);
  if (!info) {
    Error(ctx.file, path, name + ": unknown class");
    return;
  }
  if (info->internal) {
    Error(ctx.file, path, name + ": engine class, not to be added in a scene file");
    return;
  }
  // Attached before its fields are read, because the fields are written straight into the
  // component and error messages take their path from its object. A wrong field does not detach
  // it; the failed load removes the whole object later.
  Component& comp = engine_.AttachComponent(go, info->create(*info), *info);
  for (const json v : c) {
    const std::string_view key = v.key();
    if (key == "class") continue;
    if (key == "enabled") {
      bool on = true;
      std::string err = Read(v, on);
      if (!err.empty()) Error(ctx.file, path, name + ": enabled: " + err);
      else comp.SetEnabled(on);
    } else if (key == "fields") {
      if (!v.is_object()) {
        Error(ctx.file, path, name + ": fields: expected an object" + Got(v));
        continue;
      }
      for (const json fv : v) {
        const std::string fname(fv.key());
        const FieldInfo* f = info->FindField(fname);
        if (!f) {
          Error(ctx.file, path, name + ": field " + fname + ": unknown field");
          continue;
        }
        ApplyField(comp, *f, fv, ctx);
      }
    } else {
      Error(ctx.file, path, name + ": unknown key \"" + std::string(key) + "\"");
    }
  }
}

void Builder::ApplyField(Component& c, const FieldInfo& f, const json& v, const Ctx& ctx) {
  // Checked before anything walks or prints the value.
  if (NestingOf(v, kMaxFieldNesting) > kMaxFieldNesting) {
    Error(ctx.file, FieldWhere(c, f), "value nested deeper than " + std::to_string(kMaxFieldNesting) + " levels");
    return;
  }
  std::string err;
  switch (f.type) {
    case FieldType::Custom:
      if (!f.customRead) {
        err = "field cannot be set from a scene file";
      } else {
        // A throw from the reader becomes the error of this one field. Left alone it would reach
        // Run and end the build before the other faults were found.
        try {
          err = f.customRead(c, v.dump());
        } catch (const std::exception& e) {
          err = e.what();
        }
      }
      break;
    case FieldType::Bool:
      if (f.isList) err = "list of booleans is not supported";
      else err = ApplyValue<bool>(f.address(c), false, v);
      break;
    case FieldType::Int: err = ApplyValue<int>(f.address(c), f.isList, v); break;
    case FieldType::Float: err = ApplyValue<float>(f.address(c), f.isList, v); break;
    case FieldType::String: err = ApplyValue<std::string>(f.address(c), f.isList, v); break;
    case FieldType::Vector2: err = ApplyValue<Vector2>(f.address(c), f.isList, v); break;
    case FieldType::Vector3: err = ApplyValue<Vector3>(f.address(c), f.isList, v); break;
    case FieldType::Quaternion: err = ApplyValue<Quaternion>(f.address(c), f.isList, v); break;
    case FieldType::Color: err = ApplyValue<Color>(f.address(c), f.isList, v); break;
    case FieldType::Ref:
      if (!f.isList) {
        // Null leaves the field as the class set it up.
        if (v.is_null()) break;
        if (!v.is_string()) err = "expected a reference \"@...\" or null" + Got(v);
        else AddRef(c, f, 0, v, ctx);
      } else {
        if (!v.is_array()) {
          err = "expected a list of references" + Got(v);
          break;
        }
        for (size_t i = 0; i < v.size(); ++i)
          if (!v[i].is_null() && !v[i].is_string()) err = "item " + std::to_string(i) + ": expected a reference \"@...\" or null" + Got(v[i]);
        if (!err.empty()) break;
        // Sized now because ResolveRef writes by index later. A null item gets no pending
        // reference but keeps its place, so the indices match the file.
        f.refResize(f.address(c), v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (v[i].is_string()) AddRef(c, f, i, v[i], ctx);
      }
      break;
    case FieldType::Asset: {
      // Looked up once per field of a class, not once per value.
      auto [known, fresh] = assetLoaders_.try_emplace(&f);
      if (fresh) known->second = {AssetRegistry::Find(f.targetType), AssetTreeLoaders::Find(f.targetType)};
      const AssetRegistry::Loader* loader = known->second.first;
      const AssetTreeLoaders::Loader* treeLoader = known->second.second;
      auto load = [&](const json& item, std::shared_ptr<void>& out) -> std::string {
        if (!loader && !treeLoader) return "no loader for asset kind \"" + f.targetType + "\"";
        std::string why;
        try {
          // The tree loader comes first, as it takes the parsed value directly; the other one
          // needs the value printed to text again.
          out = treeLoader ? (*treeLoader)(item, why) : (*loader)(item.dump(), why);
        } catch (const std::exception& e) {
          why = e.what();
        }
        if (!out) return f.targetType + " " + Excerpt(item.dump()) + ": " + (why.empty() ? "could not be loaded" : why);
        return "";
      };
      if (!f.isList) {
        if (v.is_null()) break;
        std::shared_ptr<void> asset;
        err = load(v, asset);
        if (err.empty()) f.assetSet(f.address(c), 0, asset);
      } else {
        if (!v.is_array()) {
          err = "expected a list" + Got(v);
          break;
        }
        // All items are loaded before the field is resized, so a list with one bad asset leaves
        // the field untouched. Null items stay empty here and are not set below.
        std::vector<std::shared_ptr<void>> assets(v.size());
        for (size_t i = 0; i < v.size() && err.empty(); ++i)
          if (!v[i].is_null()) {
            err = load(v[i], assets[i]);
            if (!err.empty()) err = "item " + std::to_string(i) + ": " + err;
          }
        if (!err.empty()) break;
        void* addr = f.address(c);
        f.refResize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (assets[i]) f.assetSet(addr, i, assets[i]);
      }
      break;
    }
  }
  if (!err.empty()) Error(ctx.file, FieldWhere(c, f), err);
}

// References wait because their target may stand later in the file. Those inside a template are
// resolved when that template completes, and so before it is copied; the others after all scene
// objects are built.
void Builder::AddRef(Component& c, const FieldInfo& f, size_t slot, const json& v, const Ctx& ctx) {
  PendingRef r{&c, &f, slot, v, ctx};
  if (ctx.owner) ctx.owner->refs.push_back(r);
  else sceneRefs_.push_back(r);
}

GameObject* Builder::Place(const json& e, const Ctx& ctx, Transform* parent, const std::string& path) {
  const json t = e.find("template");
  if (!t.is_string()) {
    Error(ctx.file, path, "template: expected a template name" + Got(t));
    return nullptr;
  }
  auto it = templateByName_.find(t.str());
  if (it == templateByName_.end()) {
    Error(ctx.file, path, "template: unknown template \"" + t.str() + "\"");
    return nullptr;
  }
  TemplateDecl& decl = *it->second;
  // The copy must include what the template itself places, so that has to be finished first. For
  // scene objects this returns at once, since Run completes the templates before it builds them.
  Complete(decl);
  // Also true for a template that is still being completed, which means it places itself; Complete
  // has reported that already.
  if (decl.state != 2 || !decl.root) return nullptr;
  GameObject& proto = *decl.root;
  // The two parts add up: placed under a root object the copy has 1 level of parents, and if the
  // template reaches 2 levels below its root, its deepest object ends at level 3.
  if (DepthBelow(parent) + HeightOf(proto) > kMaxChildDepth) {
    Error(ctx.file, ShortPath(path), "template \"" + t.str() + "\" placed here: " + TooDeep());
    return nullptr;
  }
  GameObject* copy = engine_.Instantiate(proto, parent).get();
  if (!copy) return nullptr;
  if (!parent && !ctx.owner) roots_.push_back(copy);
  // Without a "name" the copy is called after its template, through ObjectName. The name and the
  // transform are set before ApplyObjectKeys, which then replaces whatever the placement gives;
  // the other way round the template's position would win.
  copy->SetName(ObjectName(e));
  copy->transform().SetLocalPosition(proto.transform().localPosition());
  copy->transform().SetLocalRotation(proto.transform().localRotation());
  copy->transform().SetLocalScale(proto.transform().localScale());
  ApplyObjectKeys(*copy, e, ctx, path, true);
  return copy;
}

void Builder::Complete(TemplateDecl& t) {
  if (t.state >= 2) return;
  // Met only when the placements lead back to a template whose own completion is still running, as
  // when A places B and B places A. The inner call reports it and returns, and the outer one
  // carries on.
  if (t.state == 1) {
    Error(t.ctx.file, PathOf(t.root), "template places itself (directly or through other templates)");
    return;
  }
  // Each template placed inside another completes inside its completion.
  if (completing_ >= kMaxChildDepth) {
    Error(t.ctx.file, PathOf(t.root),
          "templates placed inside templates deeper than " + std::to_string(kMaxChildDepth) + " levels");
    // Keeps Place from copying the unfinished template and keeps a later call from reporting it
    // again.
    t.state = 3;
    return;
  }
  ++completing_;
  t.state = 1;
  for (const Placement& p : t.placements) {
    GameObject* copy = Place(p.entry, p.ctx, p.parent, JoinPath(PathOf(&p.parent->gameObject()), ObjectName(p.entry)));
    // The copy is added after the children already built and then moved to its place: for [A,
    // placement P, B] the build makes A and B, and P goes to index 1. Placements are taken in file
    // order, so the places before each one are already filled.
    if (copy) copy->transform().SetSiblingIndex(p.sibling);
  }
  // Last, so that a reference can name an object that came with a placement.
  for (const PendingRef& r : t.refs) ResolveRef(r);
  t.state = 2;
  --completing_;
}

// Turns a reference into an object, or into one of its components when a class follows "|".
// "@../Body|Door" starts at `holder`, goes up to its parent, down to the child Body and picks its
// Door. It returns "" on success; `go` and `comp` are to be used only then.
std::string Builder::Resolve(const std::string& text, GameObject* holder, const Ctx& ctx, GameObject*& go,
                             Component*& comp) {
  go = nullptr;
  comp = nullptr;
  if (text.size() < 2 || text[0] != '@') return "expected a reference starting with '@'";
  std::string_view body = std::string_view(text).substr(1);
  std::string pick;
  if (size_t bar = body.rfind('|'); bar != std::string_view::npos) {
    pick = std::string(body.substr(bar + 1));
    body = body.substr(0, bar);
    if (pick.empty()) return "empty class name after '|'";
  }
  // The first segment chooses where the walk starts; the rest are names,
  // "." or "..". Views into `text`, in a list kept between calls.
  std::vector<std::string_view>& parts = parts_;
  parts.clear();
  {
    // Empty pieces are kept: "/Root/Door" gives "", "Root" and "Door", and the empty first piece
    // marks an absolute path.
    size_t start = 0;
    while (true) {
      size_t slash = body.find('/', start);
      parts.push_back(body.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
  }
  GameObject* at = nullptr;
  size_t next = 1;
  const std::string_view head = parts[0];
  if (head.empty()) {  // "/Root/..."
    if (ctx.owner) return "absolute paths cannot be used inside a template";
    if (parts.size() < 2 || parts[1].empty()) return "empty path";
    // When several roots share the name, the first one built is taken; children are chosen the
    // same way further down.
    for (GameObject* r : roots_)
      if (r->name() == parts[1]) {
        at = r;
        break;
      }
    if (!at) return "no root object \"" + std::string(parts[1]) + "\" in the scene";
    next = 2;
  } else if (head == "." || head == "..") {
    at = holder;
    // The first segment is itself a step here, so the walk starts with it; for "@.." it has to go
    // up once.
    next = 0;
  } else if (head[0] == '#') {
    std::string id(head.substr(1));
    auto it = ctx.scope->ids.find(id);
    // Templates are completed before scene objects are built, so the ids of scene objects are not
    // in the scope yet when a template's references are resolved.
    if (it == ctx.scope->ids.end())
      return "no object with id \"" + id + "\" in this file" +
             (ctx.owner ? " (a template sees only template objects)" : "");
    at = it->second;
  } else if (head.substr(0, 9) == "template:") {
    std::string name(head.substr(9));
    auto it = templateByName_.find(name);
    if (it == templateByName_.end() || !it->second->root) return "no template \"" + name + "\"";
    // This is the template itself and not a copy of it; the segments that follow walk down into
    // its children.
    at = it->second->root;
  } else {
    return "expected \"@/\", \"@./\", \"@..\", \"@#id\" or \"@template:\"";
  }
  for (size_t i = next; i < parts.size(); ++i) {
    const std::string_view p = parts[i];
    if (p.empty()) return "empty name in path";
    if (p == ".") continue;
    if (p == "..") {
      Transform* up = at->transform().parent();
      if (!up) return "\"..\" above " + PathOf(at);
      at = &up->gameObject();
      continue;
    }
    GameObject* child = nullptr;
    for (Transform* c : at->transform().children())
      if (c->gameObject().name() == p) {
        child = &c->gameObject();
        break;
      }
    if (!child) return PathOf(at) + " has no child \"" + std::string(p) + "\"";
    at = child;
  }
  go = at;
  if (!pick.empty()) {
    const ClassInfo* info = ClassRegistry::Find(pick);
    if (!info) return "unknown class \"" + pick + "\"";
    for (const auto& c : at->components())
      if (info->isInstance(c.get())) {
        comp = c.get();
        break;
      }
    if (!comp) return PathOf(at) + " has no " + pick;
  }
  return "";
}

void Builder::ResolveRef(const PendingRef& r) {
  const std::string text = r.text.str();
  GameObject* go = nullptr;
  Component* comp = nullptr;
  std::string err = Resolve(text, &r.component->gameObject(), r.ctx, go, comp);
  if (err.empty()) {
    void* addr = r.field->address(*r.component);
    // Either the component that was picked or the object is passed on, never both, and refSet
    // answers false when it does not suit the field.
    bool ok = comp ? r.field->refSet(addr, r.slot, nullptr, comp) : r.field->refSet(addr, r.slot, go, nullptr);
    if (!ok) {
      // Messages name classes as scene files do, without C++ namespaces.
      std::string want = r.field->targetType;
      // Cuts after the last "::", so "game::Door" is shown as "Door".
      if (size_t colon = want.rfind("::"); colon != std::string::npos) want = want.substr(colon + 2);
      err = comp ? comp->className() + " is not a " + want : PathOf(go) + " has no " + want;
    }
  }
  if (!err.empty()) {
    std::string where = FieldWhere(*r.component, *r.field);
    if (r.field->isList) where += "[" + std::to_string(r.slot) + "]";
    Error(r.ctx.file, where, "\"" + text + "\": " + err);
  }
}

// Takes away the scene objects first, latest root first, then the templates they were copied from.
// Only roots are listed, so children have to go with them; a root that is no longer alive is
// skipped.
void Builder::BackOut() {
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if ((*it)->alive()) engine_.DestroyImmediate(**it);
  for (auto& t : templates_)
    if (t.root && t.root->alive()) engine_.DestroyImmediate(*t.root);
}

SceneLoadResult Builder::Run() {
  SceneLoadResult result;
  if (scene_.files.empty()) {
    result.error = "empty scene";
    return result;
  }
  // Copied before anything is created. Both ways out put it back before EndBatch, so the events of
  // building, or of building and backing out, do not remain.
  FrameEvents saved = engine_.events();
  engine_.BeginBatch();
  const File& main = *scene_.files[0];
  for (const json v : main.doc) {
    const std::string key(v.key());
    if (key == "name") {
      if (!v.is_string()) Error(&main, "", "name: expected a string" + Got(v));
    } else if (key != "templates" && key != "objects") {
      Error(&main, "", "unknown key \"" + key + "\"");
    }
  }
  for (const auto& f : scene_.files) {
    if (f.get() == &main) continue;
    for (const json v : f->doc)
      if (const std::string key(v.key()); key != "name" && key != "templates" && key != "objects") Error(f.get(), "", "unknown key \"" + key + "\"");
  }
  try {
    // The order matters: all templates are declared before one is completed, all are completed
    // before scene objects copy them, and scene references come last, when each object they may
    // name stands. Only the main file's objects are built directly; those of the others come in
    // through their include entries.
    for (const auto& f : scene_.files) DeclareTemplates(*f);
    for (auto& t : templates_) Complete(t);
    if (json objs = main.doc.find("objects"); objs.valid()) {
      if (!objs.is_array()) Error(&main, "", "objects: expected a list" + Got(objs));
      else BuildEntries(objs, Ctx{&main, ScopeOf(&main), nullptr}, nullptr, "", 0, 0);
    }
    for (const PendingRef& r : sceneRefs_) ResolveRef(r);
  } catch (const std::exception& e) {
    Error(&main, "", std::string("scene could not be built: ") + e.what());
  }
  if (!errors_.empty()) {
    // Backed out while the batch is still open, so objects of a failed scene are gone before
    // anything could wake. The batch has to be closed on this way out as well.
    BackOut();
    engine_.events() = saved;
    engine_.EndBatch();
    for (size_t i = 0; i < errors_.size(); ++i) result.error += (i ? "\n" : "") + errors_[i];
    if (dropped_) result.error += "\n... and " + std::to_string(dropped_) + " more errors";
    return result;
  }
  // Building is not an event of the frame; what the scene's code does on
  // waking is.
  engine_.events() = saved;
  result.ok = true;
  result.roots = roots_;
  for (auto& t : templates_) result.templates.push_back(t.root);
  engine_.EndBatch();
  return result;
}

}  // namespace

// Each build gets a fresh Builder, since its lists of errors, roots and templates are filled by
// Run and not reset.
SceneLoadResult BuildScene(Engine& engine, const ParsedScene& scene) { return Builder(engine, scene).Run(); }

namespace {
// A parse failure becomes a load failure with the same message and no objects.
SceneLoadResult BuildParsed(Engine& engine, const SceneParseResult& parsed) {
  if (!parsed.scene) {
    SceneLoadResult r;
    r.error = parsed.error;
    return r;
  }
  return BuildScene(engine, *parsed.scene);
}
}  // namespace

SceneLoadResult LoadSceneFile(Engine& engine, const std::string& path) {
  // The parse result is a temporary that lives until BuildParsed returns, so the views the builder
  // holds into the files stay good for the whole build.
  return BuildParsed(engine, ParseSceneFile(path));
}

SceneLoadResult LoadSceneText(Engine& engine, const std::string& jsonText, const std::string& fileNameForMessages,
                              const std::string& baseDir) {
  return BuildParsed(engine, ParseSceneText(jsonText, fileNameForMessages, baseDir));
}

}  // namespace eng
