// Crash safety of Save(): a child process saves in a loop and is killed with
// SIGKILL at random moments. Every save writes one generation number to all
// keys, so a torn or lost write shows up as mixed or skipped generations.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestUtil.h"

namespace eng {
namespace {

using storetest::ErrorCount;
using storetest::FilesStartingWith;
using storetest::TempDir;

constexpr int kKeys = 32;
constexpr int kRounds = 50;

std::string Key(int i) { return "key-" + std::to_string(i) + std::string(40, 'x'); }

[[noreturn]] void SaveForever(const std::string& path, int reportFd) {
  Store s(path);
  int g = s.GetInt(Key(0));
  for (int n = 0; n < 1000000; ++n) {
    ++g;
    for (int i = 0; i < kKeys; ++i) s.SetInt(Key(i), g);
    if (!s.Save()) _exit(3);
    // Reported only once Save() returned: the file may be one ahead, never behind.
    if (write(reportFd, &g, sizeof g) != static_cast<ssize_t>(sizeof g)) _exit(4);
  }
  _exit(0);
}

// The generation held by a store file, or -1 when its keys disagree.
int GenerationOf(const std::map<std::string, int>& snapshot) {
  if (snapshot.empty()) return 0;
  if (snapshot.size() != static_cast<size_t>(kKeys)) return -1;
  std::set<int> values;
  for (const auto& [key, value] : snapshot) values.insert(value);
  return values.size() == 1 ? *values.begin() : -1;
}

TEST(StoreDurability, SigkillDuringSavesNeverLosesOrTearsTheFile) {
  TempDir dir;
  const std::string path = dir.File("store.json");
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<int> delayUs(0, 12000);
  int generation = 0;  // what the file held before the round
  int roundsOneAhead = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveForever(path, fds[1]);
    }
    close(fds[1]);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended by itself (a failed save exits 3), status " << status;

    int confirmed = generation;
    int reported = 0;
    while (read(fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) confirmed = reported;
    close(fds[0]);

    Log::Clear();
    Store s(path);
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "store.json.bad-").empty());
    const int now = GenerationOf(s.Snapshot());
    ASSERT_GE(now, 0) << "keys from different saves in one file";
    ASSERT_TRUE(now == confirmed || now == confirmed + 1)
        << "file holds generation " << now << ", last finished save was " << confirmed;
    if (now == confirmed + 1) ++roundsOneAhead;

    // The backup, when there is one, is a complete save no newer than the
    // file (the same one when the kill came between linking it and the rename).
    if (std::filesystem::exists(path + ".bak")) {
      Store bak(path + ".bak");
      const int old = GenerationOf(bak.Snapshot());
      EXPECT_GE(old, 1);
      EXPECT_LE(old, now);
      EXPECT_EQ(ErrorCount(), 0);
    }
    // Opening cleaned up the killed child's half-written files.
    EXPECT_TRUE(FilesStartingWith(dir.path(), "store.json.tmp-").empty());
    generation = now;
  }
  EXPECT_GT(generation, 0) << "no save finished in any round: the kills tested nothing";
  RecordProperty("final_generation", generation);
  RecordProperty("rounds_one_ahead", roundsOneAhead);
}

}  // namespace
}  // namespace eng
