// Progress survives a phone killing the game at any moment: a child process
// plays a mission through a win or a bazooka purchase and is killed with
// SIGKILL at random moments around it. The store it leaves must hold the
// state before or the state after, never a part of it, and never the state
// before once the child had finished the frame that made the change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "ui/GameplayUIWorld.h"

namespace uitest {
namespace {

struct Progression {
  int coins, unlocked, bazooka;
  bool operator==(const Progression&) const = default;
};

// What the next run makes of the file: a bazooka paid for and still owed is
// granted at its first mission start or level selection.
Progression OnDisk(const std::string& path) {
  Store s(path);
  return {s.GetInt("Coins"), s.GetInt("UnlockLevels"),
          std::max(s.GetInt("BazookaUpgraded"), s.GetInt("BazookaPurchasePending"))};
}

std::string Text(const Progression& p) {
  return "coins " + std::to_string(p.coins) + ", unlocked " + std::to_string(p.unlocked) + ", bazooka " +
         std::to_string(p.bazooka);
}

struct Scenario {
  const char* name;
  int level;
  Progression before, after;
  int changeFrame;   // the frame (from 1) before which the change is made
  int settleFrames;  // frames, that one included, until it is complete
  void (*act)(Mission&);
};

// Phases the child reports after each frame: 1 once the change was made and
// a frame ran after it, 2 once the change is complete.
[[noreturn]] void PlayAndReport(const std::string& storePath, const Scenario& sc, int reportFd) {
  Store store(storePath);
  Store::SetCurrent(&store);
  std::string error;
  Host::Configure("test", error);
  Mission run(sc.level);
  run.Play();
  auto report = [&](int frame, int phase) {
    int msg[2] = {frame, phase};
    if (write(reportFd, msg, sizeof msg) != static_cast<ssize_t>(sizeof msg)) _exit(4);
  };
  for (int frame = 1; frame <= sc.changeFrame + sc.settleFrames + 120; ++frame) {
    if (frame == sc.changeFrame) sc.act(run);
    run.engine.Step(kFrame);
    const int phase = frame < sc.changeFrame ? 0 : frame >= sc.changeFrame + sc.settleFrames - 1 ? 2 : 1;
    report(frame, phase);
    // Paced like a game that waits for the display, so a kill a random few
    // milliseconds after a report lands in that frame, its save or the wait.
    usleep(2000);
  }
  _exit(0);
}

TEST(KillDuringProgress, TheStoreHoldsTheStateBeforeOrAfterNeverLess) {
  const Scenario scenarios[] = {
      {"win", 0, {0, 0, 0}, {10000, 1, 0}, 20, 1, [](Mission& run) { run.gm->GameOver(true); }},
      // Paid and saved at the press; the bazooka itself comes 4 s later, and
      // a run killed before that is handed it at the next start.
      {"bazooka purchase", 4, {40000, 4, 0}, {10000, 4, 1}, 20, 1, [](Mission& run) {
         run.ui->ShowBuyBazookaDialog();
         run.Click("Canvas/BazookaDialog/Box/BuyBtn");
       }},
  };
  std::mt19937 rng(20250611u);
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    int killedBefore = 0, killedAfter = 0, killedBetween = 0;
    for (int round = 0; round < 24; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      Progress p;
      p.store->SetInt("Coins", sc.before.coins);
      p.store->SetInt("UnlockLevels", sc.before.unlocked);
      ASSERT_TRUE(p.store->Save());
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(fds[0]);
        PlayAndReport(p.path, sc, fds[1]);
      }
      close(fds[1]);
      // Follow the child frame by frame to a random frame near the change
      // (even rounds) or near its completion (odd rounds), then kill it a
      // random moment later, inside that frame's work or its save.
      const int around = round % 2 == 0 ? sc.changeFrame : sc.changeFrame + sc.settleFrames - 1;
      std::uniform_int_distribution<int> targetFrame(around - 2, around + 1);
      std::uniform_int_distribution<int> delayUs(0, 5000);
      const int target = targetFrame(rng);
      int msg[2] = {0, 0};
      int phase = 0;
      while (msg[0] < target && read(fds[0], msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) phase = msg[1];
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
      kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      while (read(fds[0], msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) phase = msg[1];
      close(fds[0]);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

      const Progression now = OnDisk(p.path);
      ASSERT_TRUE(now == sc.before || now == sc.after) << "store holds " << Text(now);
      if (phase == 2) {
        EXPECT_EQ(now, sc.after) << "the change was complete, yet the store holds " << Text(now);
      }
      (phase == 0 ? killedBefore : phase == 1 ? killedBetween : killedAfter)++;
    }
    RecordProperty(std::string(sc.name) + "_killed_before", killedBefore);
    RecordProperty(std::string(sc.name) + "_killed_between", killedBetween);
    RecordProperty(std::string(sc.name) + "_killed_after", killedAfter);
    EXPECT_GT(killedAfter, 0) << "no kill came after the change: the rounds tested nothing";
  }
}

}  // namespace
}  // namespace uitest
