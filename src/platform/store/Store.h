// The persistent integer store: the game's progress as 32-bit integers by key.
// Writes stay in memory until Save(), which replaces the file atomically and
// keeps the last good file as "<path>.bak", so a crash never costs both.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace eng {

class Store {
 public:
  using Observer = std::function<void(const std::string& what, const std::string& key, int value)>;

  // Loads the store file at `path`; the file itself is only created by the
  // first Save(). Never throws on bad files: an unreadable or corrupt file is
  // renamed aside to "<path>.bad-<unix time>" (a ".N" suffix is added if that
  // name is taken, so earlier evidence is never overwritten) and reported with
  // Log::Error naming the file and why; then "<path>.bak" is tried the same
  // way, else the store starts empty. A missing file also falls back to the
  // backup, since that is the last good state the game wrote. Leftover
  // "<path>.tmp-<pid>..." files of processes no longer alive are removed.
  // Nothing at the path is opened before it is known to be a regular file,
  // so a named pipe there cannot stall the start: pipes, sockets and folders
  // are set aside like damaged files; a device is left alone and the store
  // refuses to save over it. A path that is a symbolic link is followed once,
  // here: the store lives in the link's target from then on.
  explicit Store(std::string path);
  // Clears Current() if it points here, so game code never reaches a dead store.
  ~Store();

  // Two objects saving one file would silently overwrite each other's keys,
  // and a moved-from store could be left as Current(): neither is allowed.
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // On Android, store.json in SDL's per-app preference folder (the app's
  // private storage). Elsewhere $XDG_DATA_HOME/game/store.json when
  // XDG_DATA_HOME is an absolute path, else $HOME/.local/share/game/store.json
  // (HOME from the password database when unset), else "store.json" in the
  // working directory.
  static std::string DefaultPath();

  int GetInt(const std::string& key, int defaultValue = 0) const;  // absent key -> defaultValue
  void SetInt(const std::string& key, int value);                   // in memory only
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();  // in memory only, like SetInt; reported as one "delete" per key

  // Writes every key as {"version":1,"ints":{...}}: new file, fsync, previous
  // good file linked (or copied) to "<path>.bak", rename over the path, fsync
  // the folder. The new file gets an unguessable name in the store's folder
  // and is created exclusively, never through a link planted there. Missing
  // parent folders are created. On failure (a read-only folder, a full disk,
  // a key that is not valid UTF-8, something other than a regular file now
  // at the path) logs one error line naming the path and the reason, leaves
  // the file as it was and returns false; the values stay in memory and
  // hasUnsavedChanges() stays true until a later save succeeds.
  // Safe to call at any moment and from any thread (the phone's lifecycle
  // events may arrive off the game thread); concurrent calls run one by one.
  bool Save();

  // Asks for a save at the end of the running engine's frame, before the
  // next frame is drawn: however many changes a frame makes, it saves once.
  // With no engine running it saves at once. The outcome is that of Save().
  void RequestSave();
  // Runs the save RequestSave() asked for, if any; true when nothing was
  // asked or the save succeeded. The engine calls it at the end of a frame.
  bool SaveIfRequested();
  // True while the memory holds a change that no successful save has written.
  bool hasUnsavedChanges() const;

  const std::string& path() const;
  std::map<std::string, int> Snapshot() const;  // all keys, sorted

  // For the --trace writer, called after the change is applied:
  // ("set", key, value) on every SetInt, ("delete", key, 0) on every DeleteKey
  // (and per key on DeleteAll), ("save", path, 1 or 0 for success) on Save.
  // An empty function removes the observer.
  void SetObserver(Observer observer);

  // The store of the running game, reached by game code through these calls.
  // nullptr until SetCurrent() names one, and again after that store is
  // destroyed or SetCurrent(nullptr). Not synchronised: set it on the main
  // thread before game code runs.
  static Store* Current();
  static void SetCurrent(Store* s);

 private:
  void Load();
  void Notify(const std::string& what, const std::string& key, int value) const;

  std::string path_;
  // Why the path can never be saved to (a device, a link that leads
  // nowhere); empty when saving may work.
  std::string refused_;
  std::map<std::string, int> ints_;
  bool dirty_ = false;
  bool saveRequested_ = false;
  Observer observer_;
  mutable std::mutex mutex_;  // guards ints_, dirty_ and saveRequested_
  std::mutex saveMutex_;      // one save on disk at a time
};

}  // namespace eng
