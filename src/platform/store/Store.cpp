// The store file on disk: strict JSON reading (anything unexpected means the
// file is set aside, never half-used) and a save that keeps a complete good
// file at the path or at its backup at every instant, even across a crash.
#include "platform/store/Store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#ifdef __ANDROID__
#include <SDL.h>
#endif

#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Far above any real store; a file this large is damage, and reading it whole
// would only stall the start.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;

Store* g_current = nullptr;

enum class FileState { Ok, Missing, Bad };

std::string ErrnoText() { return std::strerror(errno); }

std::string DirOf(const std::string& path) {
  fs::path dir = fs::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

// A name no one can plant a link at in advance: the pid (so leftovers of dead
// processes can be told from a live save) and 64 random bits.
std::string TempPath(const std::string& path) {
  std::uint64_t bits = 0;
  try {
    std::random_device rd;
    bits = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  } catch (const std::exception&) {
    // No entropy source: the exclusive create below still never follows a
    // planted link, it only may need another try.
    bits = static_cast<std::uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ull ^
           reinterpret_cast<std::uintptr_t>(&path);
  }
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(bits));
  return path + ".tmp-" + std::to_string(getpid()) + "-" + tag;
}

FileState ReadFile(const std::string& file, std::string& out, std::string& why, bool* device = nullptr) {
  switch (ReadDataFile(file, out, why, kMaxFileBytes, device)) {
    case DataFileState::Ok: return FileState::Ok;
    case DataFileState::Missing: return FileState::Missing;
    case DataFileState::Refused: break;
  }
  return FileState::Bad;
}

bool Parse(const std::string& text, std::map<std::string, int>& out, std::string& why) {
  if (text.empty()) {
    why = "empty file";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    why = std::string("invalid JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object()) {
    why = "top level is not an object";
    return false;
  }
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != 1) {
    why = "missing or unknown \"version\" (expected 1)";
    return false;
  }
  auto ints = doc.find("ints");
  if (ints == doc.end() || !ints->is_object()) {
    why = "missing or non-object \"ints\"";
    return false;
  }
  std::map<std::string, int> result;
  for (auto it = ints->begin(); it != ints->end(); ++it) {
    const json& v = it.value();
    // is_number_integer() covers both signed and unsigned; floats (1.5, 2.0,
    // 1e3) are refused so a value is never silently rounded.
    if (!v.is_number_integer()) {
      why = "value of \"" + it.key() + "\" is not an integer";
      return false;
    }
    bool inRange = v.is_number_unsigned()
                       ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       : (v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          v.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!inRange) {
      why = "value of \"" + it.key() + "\" is outside the 32-bit range";
      return false;
    }
    result[it.key()] = static_cast<int>(v.get<std::int64_t>());
  }
  out = std::move(result);
  return true;
}

FileState LoadFile(const std::string& file, std::map<std::string, int>& out, std::string& why,
                   bool* device = nullptr) {
  std::string text;
  FileState state = ReadFile(file, text, why, device);
  if (state != FileState::Ok) return state;
  return Parse(text, out, why) ? FileState::Ok : FileState::Bad;
}

void SetAside(const std::string& file, const std::string& why, bool device) {
  const std::string base = file + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string bad = base;
  struct stat st {};
  for (int n = 1; lstat(bad.c_str(), &st) == 0; ++n) bad = base + "." + std::to_string(n);
  if (device) {
    // Moving a device node around (or writing over it) is never ours to do.
    Log::Error(Printable("store: " + file + " is unusable (" + why + "); left as it is"));
    return;
  }
  if (std::rename(file.c_str(), bad.c_str()) == 0) {
    Log::Error(Printable("store: " + file + " is unusable (" + why + "); moved it to " + bad));
  } else {
    const std::string err = ErrnoText();
    Log::Error(Printable("store: " + file + " is unusable (" + why + "); cannot move it aside: " + err));
  }
}

// Leftovers of a process killed mid-save; a live pid may still be saving.
// The folder may be a shared one holding thousands of unrelated files, so
// its entries are only compared by name, never turned into paths.
void RemoveStaleTemps(const std::string& path) {
  const std::string prefix = fs::path(path).filename().string() + ".tmp-";
  const std::string dir = DirOf(path);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* entry = readdir(d)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = name + prefix.size();
    const char* end = digits;
    while (*end >= '0' && *end <= '9') ++end;
    if (end == digits || end - digits > 9) continue;
    if (*end != '\0' && *end != '-') continue;
    pid_t pid = static_cast<pid_t>(std::strtol(digits, nullptr, 10));
    if (pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(d), name, 0);
  }
  closedir(d);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FsyncDir(const std::string& dir, std::string& why) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open folder " + dir + ": " + ErrnoText();
    return false;
  }
  if (fsync(fd) != 0) {
    why = "cannot flush folder " + dir + ": " + ErrnoText();
    close(fd);
    return false;
  }
  close(fd);
  return true;
}

// Creates the folder and its missing parents, flushing each parent so the new
// entry survives a crash together with the file about to be put in it.
bool MakeDirs(const fs::path& dir, std::string& why) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    why = dir.string() + " is not a folder";
    return false;
  }
  fs::path parent = dir.parent_path();
  if (parent.empty()) parent = ".";
  if (parent != dir && !MakeDirs(parent, why)) return false;
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    why = "cannot create folder " + dir.string() + ": " + ErrnoText();
    return false;
  }
  return FsyncDir(parent.string(), why);
}

// Writes `data` to a new file and flushes it; the file is removed on failure.
// The file must not exist yet: whatever sits at the name (a planted link
// above all) is left alone and the write fails.
bool WriteDurable(const std::string& file, const std::string& data, std::string& why) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot create " + file + ": " + ErrnoText();
    return false;
  }
  bool ok = WriteAll(fd, data);
  if (!ok) why = "cannot write " + file + ": " + ErrnoText();
  if (ok && fsync(fd) != 0) {
    why = "cannot flush " + file + ": " + ErrnoText();
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    why = "cannot close " + file + ": " + ErrnoText();
    ok = false;
  }
  if (!ok) unlink(file.c_str());
  return ok;
}

// Makes "<path>.bak" the file now at `path`, replacing the old backup in one
// rename so some complete backup exists throughout. A damaged current file is
// not worth keeping: the older backup stays instead.
bool KeepBackup(const std::string& path, std::string& why) {
  std::string text;
  std::string badWhy;
  std::map<std::string, int> unused;
  FileState state = ReadFile(path, text, badWhy);
  if (state == FileState::Missing) return true;
  if (state == FileState::Bad || !Parse(text, unused, badWhy)) {
    Log::Error(Printable("store: " + path + " is unusable (" + badWhy + "); keeping the older backup"));
    return true;
  }
  const std::string bak = path + ".bak";
  const std::string bakTmp = TempPath(path) + "-bak";
  // A hard link costs no copy and no space; where links are refused, the
  // bytes just validated are written out instead.
  if (link(path.c_str(), bakTmp.c_str()) != 0 && !WriteDurable(bakTmp, text, why)) return false;
  if (std::rename(bakTmp.c_str(), bak.c_str()) != 0) {
    why = "cannot replace " + bak + ": " + ErrnoText();
    unlink(bakTmp.c_str());
    return false;
  }
  return true;
}

bool Serialize(const std::map<std::string, int>& ints, std::string& out, std::string& why) {
  json obj = json::object();
  for (const auto& [key, value] : ints) obj[key] = value;
  try {
    // Written by hand around the map so "version" leads, as a reader expects.
    out = "{\"version\":1,\"ints\":" + obj.dump(-1, ' ', false, json::error_handler_t::strict) + "}\n";
  } catch (const json::exception& e) {
    why = std::string("a key is not valid UTF-8: ") + e.what();
    return false;
  }
  return true;
}

bool SaveFile(const std::string& path, const std::map<std::string, int>& ints, std::string& why) {
  // The rename below would replace a link itself and leave its target
  // stale, and would throw away a pipe or a device someone put there.
  if (std::string special = SpecialEntryAt(path); !special.empty()) {
    why = special + " is at that path; not replacing it";
    return false;
  }
  std::string text;
  if (!Serialize(ints, text, why)) return false;
  const std::string dir = DirOf(path);
  if (!MakeDirs(dir, why)) return false;
  const std::string tmp = TempPath(path);
  if (!WriteDurable(tmp, text, why)) return false;
  if (!KeepBackup(path, why)) {
    unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    why = "cannot rename " + tmp + " to " + path + ": " + ErrnoText();
    unlink(tmp.c_str());
    return false;
  }
  return FsyncDir(dir, why);
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Written through to the link's target, so the link stays what its
    // owner made it; Save() refuses to replace a link it finds later.
    if (char* real = realpath(path_.c_str(), nullptr)) {
      Log::Info(Printable("store: " + path_ + " is a link to " + real + "; progress is kept there"));
      path_ = real;
      std::free(real);
    } else {
      const std::string err = ErrnoText();
      Log::Error(Printable("store: " + path_ + " is a symbolic link that cannot be followed (" + err +
                 "); progress cannot be saved there"));
    }
  }
  Load();
}

Store::~Store() {
  if (g_current == this) g_current = nullptr;
}

void Store::Load() {
  RemoveStaleTemps(path_);
  std::string why;
  bool device = false;
  FileState state = LoadFile(path_, ints_, why, &device);
  if (state == FileState::Ok) return;
  if (state == FileState::Bad) SetAside(path_, why, device);
  const std::string bak = path_ + ".bak";
  ints_.clear();
  FileState bakState = LoadFile(bak, ints_, why, &device);
  if (bakState == FileState::Ok) {
    Log::Info(Printable("store: using backup " + bak));
    return;
  }
  if (bakState == FileState::Bad) SetAside(bak, why, device);
  ints_.clear();
}

std::string Store::DefaultPath() {
#ifdef __ANDROID__
  // The app's own private folder, which the system keeps with the app and
  // removes with it; SDL knows where Android put it.
  if (char* pref = SDL_GetPrefPath("game", "game")) {
    std::string path = std::string(pref) + "store.json";
    SDL_free(pref);
    return path;
  }
#endif
  const std::string tail = "game/store.json";
  // Relative values are to be ignored, as the XDG base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    std::string base = xdg;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + (base == "/" ? "" : "/") + tail;
  }
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  if (home.empty()) return "store.json";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + (home == "/" ? "" : "/") + ".local/share/" + tail;
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ints_.find(key);
  return it == ints_.end() ? defaultValue : it->second;
}

void Store::SetInt(const std::string& key, int value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = ints_.try_emplace(key, value);
    if (added || it->second != value) dirty_ = true;
    it->second = value;
  }
  Notify("set", key, value);
}

bool Store::HasKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ints_.count(key) != 0;
}

void Store::DeleteKey(const std::string& key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ints_.erase(key)) dirty_ = true;
  }
  Notify("delete", key, 0);
}

void Store::DeleteAll() {
  std::map<std::string, int> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old.swap(ints_);
    if (!old.empty()) dirty_ = true;
  }
  for (const auto& entry : old) Notify("delete", entry.first, 0);
}

bool Store::Save() {
  std::lock_guard<std::mutex> saving(saveMutex_);
  std::map<std::string, int> ints;
  {
    // Changes made while the file is written stay unsaved for the next save.
    std::lock_guard<std::mutex> lock(mutex_);
    ints = ints_;
    dirty_ = false;
    saveRequested_ = false;
  }
  std::string why;
  bool ok = SaveFile(path_, ints, why);
  if (!ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    dirty_ = true;
  }
  if (!ok) Log::Error(Printable("store: cannot save " + path_ + ": " + why));
  Notify("save", path_, ok ? 1 : 0);
  return ok;
}

namespace {

// Honours save requests at the end of each frame, before removals and the
// scene switch, so a slow scene build never delays progress reaching disk.
class StoreSaveModule : public EngineModule {
 public:
  using EngineModule::EngineModule;
  void EndFrame() override {
    if (Store* s = Store::Current()) s->SaveIfRequested();
  }
};

}  // namespace

void Store::RequestSave() {
  Engine* engine = Engine::Current();
  if (!engine) {
    Save();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    saveRequested_ = true;
  }
  engine->Module<StoreSaveModule>();
}

bool Store::SaveIfRequested() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!saveRequested_) return true;
  }
  return Save();
}

bool Store::hasUnsavedChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dirty_;
}

const std::string& Store::path() const { return path_; }

std::map<std::string, int> Store::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ints_;
}

void Store::SetObserver(Observer observer) { observer_ = std::move(observer); }

void Store::Notify(const std::string& what, const std::string& key, int value) const {
  if (observer_) observer_(what, key, value);
}

Store* Store::Current() { return g_current; }

void Store::SetCurrent(Store* s) { g_current = s; }

}  // namespace eng
