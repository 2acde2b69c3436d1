// Behaviour of the store as the game relies on it: what survives a reopen and
// what does not, how damaged files are set aside and the backup used, and how
// a failed save leaves both the disk and the memory intact.
#include "platform/store/Store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/StoreTestUtil.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using storetest::ErrorCount;
using storetest::ErrorsMentioning;
using storetest::FilesStartingWith;
using storetest::ReadText;
using storetest::TempDir;
using storetest::WriteText;

// Drives Store against real files in a private temporary folder and checks both what the object
// answers and what lands on disk. Most tests write through one Store or plant bytes by hand, then
// open a second Store on the same path, so the answer comes from the file and not from the first
// object's memory. The log, the current store and the environment are shared by the whole process.
// Error counts therefore run from the last Log::Clear(), which loops over several cases repeat for
// each case that counts errors.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Clear(); }

  // Matches only the main file's set-aside copies. A damaged backup gets a name starting with
  // store.json.bak.bad- and is not counted here.
  std::vector<std::string> BadFiles() const { return FilesStartingWith(dir.path(), "store.json.bad-"); }

  // Must be declared before path, whose initialiser calls dir.File(). The folder is removed when
  // the fixture is destroyed, after the stores local to the test body are gone.
  TempDir dir;
  std::string path = dir.File("store.json");
};

TEST_F(StoreTest, AbsentKeyReadsDefaultAndOpeningCreatesNothing) {
  Store s(path);
  EXPECT_EQ(s.GetInt("never-set"), 0);
  EXPECT_EQ(s.GetInt("never-set", 42), 42);
  // Reading with a default of 42 must not have stored the key.
  EXPECT_FALSE(s.HasKey("never-set"));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(StoreTest, OnlySavedWritesSurviveReopen) {
  Store writer(path);
  writer.SetInt("level", 3);
  EXPECT_EQ(writer.GetInt("level"), 3);
  // A second store sees only the disk, so the unsaved level is absent there although the writer
  // already returns 3.
  EXPECT_FALSE(Store(path).HasKey("level"));

  ASSERT_TRUE(writer.Save());
  writer.SetInt("level", 4);  // after the save: memory only
  writer.SetInt("coins", 9);
  Store reader(path);
  EXPECT_EQ(reader.GetInt("level"), 3);
  EXPECT_FALSE(reader.HasKey("coins"));
}

TEST_F(StoreTest, ValuesAndOddKeysRoundTrip) {
  // The empty string is a key like any other. The explicit length 10 keeps the zero byte inside
  // its key (3 + 1 + 6 characters); without it the key would end at "nul".
  const std::map<std::string, int> values = {
      {"zero", 0},
      {"one", 1},
      {"minus-one", -1},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"min+1", INT_MIN + 1},
      {"max-1", INT_MAX - 1},
      {"", 7},
      {"ключ уровня", 11},
      {"\xF0\x9F\x8E\xAE controller", 12},
      {"quote\" back\\slash /", 13},
      {std::string("nul\0inside", 10), 14},
      {"tab\tnew\nline\x01", 15},
      {std::string(2000, 'k'), 16},
      {"version", 17},  // same names as the file's own fields
      {"ints", 18},
  };
  Store writer(path);
  for (const auto& [k, v] : values) writer.SetInt(k, v);
  ASSERT_TRUE(writer.Save());

  // Comparing whole maps also catches extra keys and keys merged into one, which lookups one by
  // one would miss.
  EXPECT_EQ(Store(path).Snapshot(), values);
  EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(StoreTest, DeletionsAreDurableOnlyAfterSave) {
  Store s(path);
  s.SetInt("a", 1);
  s.SetInt("b", 2);
  s.SetInt("c", 3);
  ASSERT_TRUE(s.Save());

  s.DeleteKey("a");
  // Deleting an absent key must neither fail nor disturb the other keys.
  s.DeleteKey("not-there");
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_EQ(s.GetInt("a", -5), -5);
  EXPECT_EQ(Store(path).GetInt("a"), 1);

  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(path).Snapshot(), (std::map<std::string, int>{{"b", 2}, {"c", 3}}));

  s.DeleteAll();
  EXPECT_TRUE(s.Snapshot().empty());
  // DeleteAll() empties memory only; b and c stay on disk until the next Save().
  EXPECT_EQ(Store(path).Snapshot().size(), 2u);
  ASSERT_TRUE(s.Save());
  EXPECT_TRUE(Store(path).Snapshot().empty());
  EXPECT_TRUE(BadFiles().empty());  // an empty store is still a good file
}

// Other tools (the test harness, bots) read the file directly.
TEST_F(StoreTest, FileHoldsVersionAndIntsObject) {
  Store s(path);
  s.SetInt("b", -2);
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  // The comparison is byte for byte, so spacing, key order and the final newline are all part of
  // the format. Keys come out sorted: b was set first, yet a is written first.
  EXPECT_EQ(ReadText(path), "{\"version\":1,\"ints\":{\"a\":1,\"b\":-2}}\n");
}

TEST_F(StoreTest, HandWrittenGoodFilesLoad) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, int> expected;
  };
  const Case cases[] = {
      {"spacing and key order", " \n{ \"ints\" : {\"x\" : 5 ,\n\"y\":-6 } ,\n \"version\" : 1 }\n\n", {{"x", 5}, {"y", -6}}},
      {"int32 limits", R"({"version":1,"ints":{"hi":2147483647,"lo":-2147483648}})", {{"hi", INT_MAX}, {"lo", INT_MIN}}},
      {"negative zero", R"({"version":1,"ints":{"z":-0}})", {{"z", 0}}},
      {"unknown extra field", R"({"version":1,"ints":{"a":1},"note":"hi"})", {{"a", 1}}},
      {"no keys", R"({"version":1,"ints":{}})", {}},
      {"escaped unicode key", R"({"version":1,"ints":{"\u00e9t\u00e9":3}})", {{"\xC3\xA9t\xC3\xA9", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    WriteText(path, c.text);
    EXPECT_EQ(Store(path).Snapshot(), c.expected);
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(BadFiles().empty());
    EXPECT_TRUE(fs::exists(path));
  }
}

// Every damaged file is moved aside byte for byte, reported with its name,
// and replaced by the backup when there is a good one.
TEST(StoreCorruptFiles, AreSetAsideAndBackupOrEmptyUsed) {
  struct Case {
    const char* name;
    std::string text;
  };
  // One bad value condemns the whole file: with "ok":1 beside 2147483648, which is INT_MAX + 1,
  // the good key is not kept either. 2.0 and 1e3 are refused although they are whole numbers,
  // because only plain integers count. The binary text needs its explicit length because its first
  // byte is zero.
  const Case cases[] = {
      {"bad JSON", R"({"version":1,"ints":{"a":1,}})"},
      {"truncated", R"({"version":1,"ints":{"a":1,"b":)"},
      {"empty file", ""},
      {"only whitespace", "  \n"},
      {"trailing garbage", R"({"version":1,"ints":{"a":1}}x)"},
      {"binary", std::string("\x00\x01\x02\xff", 4)},
      {"top level array", "[1,2,3]"},
      {"ints is an array", R"({"version":1,"ints":[1]})"},
      {"ints missing", R"({"version":1})"},
      {"version missing", R"({"ints":{"a":1}})"},
      {"version unknown", R"({"version":2,"ints":{"a":1}})"},
      {"version is a string", R"({"version":"1","ints":{"a":1}})"},
      {"string value", R"({"version":1,"ints":{"a":"1"}})"},
      {"fractional value", R"({"version":1,"ints":{"a":1.5}})"},
      {"integral float value", R"({"version":1,"ints":{"a":2.0}})"},
      {"exponent value", R"({"version":1,"ints":{"a":1e3}})"},
      {"bool value", R"({"version":1,"ints":{"a":true}})"},
      {"null value", R"({"version":1,"ints":{"a":null}})"},
      {"nested value", R"({"version":1,"ints":{"a":{"b":1}}})"},
      {"just above INT_MAX", R"({"version":1,"ints":{"ok":1,"a":2147483648}})"},
      {"just below INT_MIN", R"({"version":1,"ints":{"a":-2147483649}})"},
      {"beyond 64 bits", R"({"version":1,"ints":{"a":99999999999999999999999}})"},
      {"invalid UTF-8 key", "{\"version\":1,\"ints\":{\"\xff\xfe\":1}}"},
  };
  for (bool withBackup : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
      // A new folder for each case, so that exactly one set-aside file can be expected below.
      TempDir dir;
      const std::string path = dir.File("store.json");
      if (withBackup) {
        Store s(path);
        s.SetInt("gen", 1);
        s.SetInt("only-in-backup", 5);
        ASSERT_TRUE(s.Save());
        // gen tells the two files apart: the main file holds 2 until it is overwritten below, the
        // backup holds 1. Reading 1 later proves that the values came from the backup.
        s.SetInt("gen", 2);
        ASSERT_TRUE(s.Save());  // the gen-1 file is now the backup
      }
      WriteText(path, c.text);
      Log::Clear();

      Store s(path);

      if (withBackup) {
        EXPECT_EQ(s.Snapshot(), (std::map<std::string, int>{{"gen", 1}, {"only-in-backup", 5}}));
      } else {
        EXPECT_TRUE(s.Snapshot().empty());
      }
      const auto bad = FilesStartingWith(dir.path(), "store.json.bad-");
      // An assertion that stops the test, since bad[0] is used next.
      ASSERT_EQ(bad.size(), 1u);
      EXPECT_EQ(ReadText(dir.File(bad[0])), c.text);
      // The backup is loaded into memory but not copied into place, so the main file stays absent
      // until the next save.
      EXPECT_FALSE(fs::exists(path));
      // The set-aside file's full name begins with path, so a second error line giving that full
      // name would raise this count to 2.
      EXPECT_EQ(ErrorsMentioning(path), 1);
      EXPECT_EQ(ErrorsMentioning(bad[0]), 1);

      // The next save starts over cleanly and keeps the evidence.
      s.SetInt("after", 1);
      ASSERT_TRUE(s.Save());
      EXPECT_EQ(Store(path).GetInt("after"), 1);
      EXPECT_EQ(FilesStartingWith(dir.path(), "store.json.bad-").size(), 1u);
    }
  }
}

TEST_F(StoreTest, DamagedBackupIsAlsoSetAside) {
  WriteText(path, "{");
  WriteText(path + ".bak", R"({"version":1,"ints":{"a":1.25}})");
  Store s(path);
  EXPECT_TRUE(s.Snapshot().empty());
  EXPECT_EQ(BadFiles().size(), 1u);
  EXPECT_EQ(FilesStartingWith(dir.path(), "store.json.bak.bad-").size(), 1u);
  // The main path is a prefix of the backup's path, so searching for it would match both errors.
  // The longer name picks out the backup's error, and the total of 2 leaves exactly one for the
  // main file.
  EXPECT_EQ(ErrorsMentioning(path + ".bak"), 1);
  EXPECT_EQ(ErrorCount(), 2);
}

TEST_F(StoreTest, MissingFileFallsBackToBackup) {
  {
    Store s(path);
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save());
    s.SetInt("a", 2);
    ASSERT_TRUE(s.Save());
  }
  fs::remove(path);
  // The lost file held 2 and the backup holds the save before it, so 1 is expected. A missing file
  // is not damage, hence nothing is set aside.
  EXPECT_EQ(Store(path).GetInt("a"), 1);
  EXPECT_TRUE(BadFiles().empty());
}

TEST_F(StoreTest, RepeatedDamageKeepsEveryBadFile) {
  // Both within one second most of the time: the second must not overwrite the first.
  WriteText(path, "first damage");
  { Store s(path); }
  // The first opening moved the damaged file away, so this creates a new file at the same path.
  WriteText(path, "second damage");
  { Store s(path); }
  auto bad = BadFiles();
  ASSERT_EQ(bad.size(), 2u);
  std::vector<std::string> contents = {ReadText(dir.File(bad[0])), ReadText(dir.File(bad[1]))};
  // Directory iteration has no fixed order, so the contents are sorted before they are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(StoreTest, UnreadablePathIsSetAside) {
  fs::create_directory(path);  // reading a folder fails
  Store s(path);
  EXPECT_TRUE(s.Snapshot().empty());
  // Setting the folder aside also frees the path, which the save below depends on.
  EXPECT_EQ(BadFiles().size(), 1u);
  EXPECT_EQ(ErrorsMentioning(path), 1);
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(path).GetInt("a"), 1);
}

TEST_F(StoreTest, SaveKeepsPreviousGoodFileAsBackup) {
  Store s(path);
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(fs::exists(path + ".bak"));  // nothing to keep yet
  s.SetInt("a", 2);
  ASSERT_TRUE(s.Save());
  s.SetInt("a", 3);
  // The backup moves along with each save: after 1, 2 and 3 the file holds 3 and the backup holds
  // 2, not the first save.
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(path).GetInt("a"), 3);
  EXPECT_EQ(Store(path + ".bak").GetInt("a"), 2);
}

TEST_F(StoreTest, DamageAfterOpeningDoesNotBecomeTheBackup) {
  Store s(path);
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  s.SetInt("a", 2);
  ASSERT_TRUE(s.Save());           // backup: a=1
  WriteText(path, "{\"ver");       // damaged behind the store's back
  s.SetInt("a", 3);
  // Had this save simply turned the current file into the backup, the broken text would have
  // replaced the last good copy. The backup stays at a=1, since the file holding a=2 was destroyed
  // by the damage.
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(path).GetInt("a"), 3);
  EXPECT_EQ(Store(path + ".bak").GetInt("a"), 1);
}

TEST_F(StoreTest, SaveCreatesMissingFolders) {
  // None of the three folders exists yet, so Save() has to create the whole chain.
  const std::string deep = dir.File("a/b/c/store.json");
  Store s(deep);
  s.SetInt("k", 8);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Store(deep).GetInt("k"), 8);
}

TEST_F(StoreTest, FailedSaveReportsAndKeepsMemory) {
  const std::string blocker = dir.File("blocker");
  WriteText(blocker, "a file where a folder must go");
  // A regular file stands where the parent folder would be, so the folder cannot be created,
  // whatever rights the test runs with.
  const std::string blocked = blocker + "/store.json";
  Store s(blocked);
  std::vector<int> saveResults;
  s.SetObserver([&](const std::string& what, const std::string&, int value) {
    if (what == "save") saveResults.push_back(value);
  });
  s.SetInt("k", 5);
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(ErrorsMentioning(blocked), 1);
  EXPECT_EQ(s.GetInt("k"), 5);
  // After a failure the changes still count as unsaved, so the same data can be saved again
  // without setting it anew.
  EXPECT_TRUE(s.hasUnsavedChanges());

  // With the blocker gone, the next save can create a folder of that name and succeed.
  fs::remove(blocker);
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.hasUnsavedChanges());
  EXPECT_EQ(Store(blocked).GetInt("k"), 5);
  // The observer hears of both attempts: 0 for the failed save, then 1 for the good one.
  EXPECT_EQ(saveResults, (std::vector<int>{0, 1}));
}

// However many changes ask for a save in one frame, one save runs, at the
// frame's end; a failed one is tried again at the next request.
TEST_F(StoreTest, SaveRequestsAreHonouredOncePerFrameAndRetriedAfterAFailure) {
  const std::string blocker = dir.File("blocker");
  WriteText(blocker, "a file where a folder must go");
  const std::string blocked = blocker + "/store.json";
  Engine engine;
  Store s(blocked);
  Store::SetCurrent(&s);
  int saves = 0;
  // Adds 1 for each save attempt, failed or not, and 0 for every other event, such as the set
  // events.
  s.SetObserver([&](const std::string& what, const std::string&, int) { saves += what == "save"; });
  EXPECT_FALSE(s.hasUnsavedChanges());
  s.SetInt("Coins", 10);
  s.RequestSave();
  s.SetInt("UnlockLevels", 1);
  s.RequestSave();
  // RequestSave() only records the wish; nothing is written until the engine steps.
  EXPECT_EQ(saves, 0);
  engine.Step(1.0 / 60);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(ErrorsMentioning("store: cannot save " + blocked), 1);
  EXPECT_TRUE(s.hasUnsavedChanges());
  // No request was made since the failure, so this frame must not try again although changes are
  // still unsaved.
  engine.Step(1.0 / 60);
  EXPECT_EQ(saves, 1) << "a failure waits for the next save point";

  fs::remove(blocker);
  s.SetInt("Coins", 20);
  s.RequestSave();
  engine.Step(1.0 / 60);
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(s.hasUnsavedChanges());
  Store reread(blocked);
  EXPECT_EQ(reread.GetInt("Coins"), 20);
  // This key was set before the failed save and not touched since, so finding it shows that the
  // later save wrote everything still pending.
  EXPECT_EQ(reread.GetInt("UnlockLevels"), 1);
  // The pointer is global to the process and would otherwise refer to a local of this test.
  Store::SetCurrent(nullptr);
}

// Whatever stands at the store's path is looked at before it is opened, so a
// pipe cannot stall the start, and a save never replaces something that is
// not the store's own file. A link is followed once, at opening.
TEST_F(StoreTest, PipesLinksAndDevicesAtThePathAreNeitherWaitedOnNorReplaced) {
  {
    SCOPED_TRACE("named pipe");
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // store that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    Store s(path);  // returns at once
    EXPECT_EQ(ErrorsMentioning("is a named pipe, not a file"), 1);
    ASSERT_EQ(BadFiles().size(), 1u);  // set aside
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Store(path).GetInt("a"), 1);
    // Frees the path and removes the set-aside pipe, so the next block can place its link there.
    fs::remove(path);
    fs::remove(dir.File(BadFiles()[0]));
  }
  {
    SCOPED_TRACE("link to a file");
    const std::string real = dir.File("real.json");
    WriteText(real, R"({"version":1,"ints":{"a":1}})");
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    Store s(path);
    EXPECT_EQ(s.GetInt("a"), 1);
    s.SetInt("a", 2);
    ASSERT_TRUE(s.Save());
    // The save has to go to the link's target and leave the link alone. Replacing the path itself
    // would turn the link into a regular file and leave real.json at 1. The backup likewise
    // belongs beside the real file, not beside the link.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Store(real).GetInt("a"), 2);
    EXPECT_EQ(Store(real + ".bak").GetInt("a"), 1);
    // Removes the link only, not the file it points to.
    fs::remove(path);
  }
  struct Refused {
    const char* name;
    std::string target;
    std::string logged;  // the error that names the refusal
  };
  // In both cases opening succeeds and the values live in memory, but Save() must fail and leave
  // the link in place.
  for (const Refused& c : {Refused{"link to nowhere", dir.File("missing/none.json"), "cannot be followed"},
                           Refused{"link to a device", "/dev/null", "a character device is at that path"}}) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    ASSERT_EQ(symlink(c.target.c_str(), path.c_str()), 0);
    Store s(path);
    s.SetInt("a", 3);
    EXPECT_FALSE(s.Save());
    EXPECT_GE(ErrorsMentioning(c.logged), 1);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(s.hasUnsavedChanges());
    fs::remove(path);
  }
  // Looks at the device itself: a save that followed the link and replaced its target would have
  // left a regular file here.
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Links planted where a save puts its files, before the store opens or after,
// never lead a save to write anywhere but the store's own folder and files.
TEST_F(StoreTest, PlantedLinksNeverRedirectASave) {
  const std::string victim = dir.File("victim.txt");
  WriteText(victim, "precious");
  // These are the names a save in this process uses for its temporary files, one for the new
  // content and one for the backup, so the links stand exactly where it would write.
  const std::string pidTmp = path + ".tmp-" + std::to_string(getpid());
  for (const std::string& name : {pidTmp, pidTmp + "-bak"}) ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
  Store s(path);
  // The first save has no earlier file to back up; the second and third do, so the backup step
  // runs against the planted links as well.
  for (int i = 1; i <= 3; ++i) {
    s.SetInt("a", i);
    ASSERT_TRUE(s.Save());
  }
  EXPECT_EQ(ReadText(victim), "precious");
  EXPECT_EQ(Store(path).GetInt("a"), 3);
  // Only the planted links are left beside the store: no temporary file.
  EXPECT_EQ(FilesStartingWith(dir.path(), "store.json.tmp-").size(), 2u);

  // A link put at the store path itself after it opened is refused, not replaced.
  fs::remove(path);
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  s.SetInt("a", 4);
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(ErrorsMentioning("a symbolic link is at that path; not replacing it"), 1);
  EXPECT_EQ(ReadText(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(path));
}

TEST_F(StoreTest, KeyThatIsNotUtf8FailsSaveAndLeavesFileIntact) {
  Store s(path);
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  const std::string before = ReadText(path);
  // C3 opens a two-byte UTF-8 sequence, but "(" is not a continuation byte. SetInt() takes the key
  // as it is; the error surfaces only in Save().
  s.SetInt("\xC3(", 2);
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(ErrorsMentioning(path), 1);
  EXPECT_EQ(ReadText(path), before);
  // The key stays in memory after the failed save, just as a valid one would.
  EXPECT_EQ(s.GetInt("\xC3("), 2);
  EXPECT_TRUE(FilesStartingWith(dir.path(), "store.json.tmp-").empty());
}

TEST_F(StoreTest, TempFilesOfDeadProcessesAreRemovedOnOpen) {
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  // Collects the child's exit status. Until then it remains a zombie that still occupies its
  // process id, and the id would not count as dead.
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string deadTmp = path + ".tmp-" + std::to_string(dead);
  const std::string deadBakTmp = deadTmp + "-bak";
  // The parent is a running process other than this one, so its id stands for another program
  // using the same store.
  const std::string liveTmp = path + ".tmp-" + std::to_string(getppid());
  // The suffix is not a process id, so the file cannot be tied to a dead process and has to stay.
  const std::string unrelated = path + ".tmp-notes";
  for (const auto& f : {deadTmp, deadBakTmp, liveTmp, unrelated}) WriteText(f, "partial");

  Store s(path);
  EXPECT_FALSE(fs::exists(deadTmp));
  EXPECT_FALSE(fs::exists(deadBakTmp));
  EXPECT_TRUE(fs::exists(liveTmp));  // that process may be saving right now
  EXPECT_TRUE(fs::exists(unrelated));

  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  // The second save has a previous file to keep, so the backup's temporary name is covered too and
  // both can be checked for leftovers.
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(fs::exists(path + ".tmp-" + std::to_string(getpid())));
  EXPECT_FALSE(fs::exists(path + ".tmp-" + std::to_string(getpid()) + "-bak"));
}

TEST_F(StoreTest, ObserverSeesEveryChangeAndSave) {
  using Event = std::tuple<std::string, std::string, int>;
  std::vector<Event> events;
  Store s(path);
  s.SetObserver([&](const std::string& what, const std::string& key, int value) {
    events.emplace_back(what, key, value);
  });
  s.SetInt("a", 1);
  // Setting the same value again is still reported; the observer sees calls, not differences.
  s.SetInt("a", 1);
  s.DeleteKey("a");
  s.SetInt("b", -2);
  s.SetInt("c", 3);
  s.DeleteAll();
  ASSERT_TRUE(s.Save());
  // DeleteAll() reports one delete for each key still present, in key order, so a, deleted
  // earlier, does not appear again. Deletes carry the value 0. A save passes the file path in
  // place of a key, and 1 for success.
  EXPECT_EQ(events, (std::vector<Event>{{"set", "a", 1},
                                        {"set", "a", 1},
                                        {"delete", "a", 0},
                                        {"set", "b", -2},
                                        {"set", "c", 3},
                                        {"delete", "b", 0},
                                        {"delete", "c", 0},
                                        {"save", path, 1}}));

  // An empty function removes the observer. The next change must not try to call it, so the count
  // stays at 8.
  s.SetObserver({});
  s.SetInt("d", 4);
  EXPECT_EQ(events.size(), 8u);
}

TEST_F(StoreTest, CurrentNeverPointsAtADestroyedStore) {
  // Relies on earlier tests having left no current store, because the pointer outlives each test.
  EXPECT_EQ(Store::Current(), nullptr);
  auto first = std::make_unique<Store>(path);
  Store other(dir.File("other.json"));
  Store::SetCurrent(first.get());
  EXPECT_EQ(Store::Current(), first.get());
  { Store unrelated(dir.File("unrelated.json")); }
  // Destroying a store that is not the current one must leave the pointer alone.
  EXPECT_EQ(Store::Current(), first.get());
  // Destroying the current store clears the pointer, so later callers find null and not a dangling
  // address.
  first.reset();
  EXPECT_EQ(Store::Current(), nullptr);
  Store::SetCurrent(&other);
  EXPECT_EQ(Store::Current(), &other);
  Store::SetCurrent(nullptr);
  EXPECT_EQ(Store::Current(), nullptr);
}

// Remembers the two environment variables before each test and puts them back afterwards, since
// the environment belongs to the whole process and later tests would see the changes.
class StoreDefaultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // restoring brings back the exact state.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  // Runs even when an assertion ended the test early, so the values are restored on that path too.
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  // Without a value the variable is removed, not set to empty. The final 1 passed to setenv makes
  // it overwrite an existing value.
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StoreDefaultPath, FollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::string home;
    std::string expected;
  };
  // XDG_DATA_HOME counts only when it is an absolute path; unset, empty and relative values all
  // fall back to .local/share under HOME. A trailing slash must not be doubled: /data/u/ and
  // /data/u give the same result.
  const Case cases[] = {
      {"/data/u", "/home/u", "/data/u/game/store.json"},
      {"/data/u/", "/home/u", "/data/u/game/store.json"},
      {std::nullopt, "/home/u", "/home/u/.local/share/game/store.json"},
      {"", "/home/u", "/home/u/.local/share/game/store.json"},
      {"relative/data", "/home/u", "/home/u/.local/share/game/store.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("<unset>"));
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(Store::DefaultPath(), c.expected);
  }
}

}  // namespace
}  // namespace eng
