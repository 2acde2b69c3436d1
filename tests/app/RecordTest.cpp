// --record as a player uses it: a run played through the devices, on uneven
// frame times as a window has them, is written as an input script, and that
// script alone replays the run to the same trace, from the same start (scene,
// level, store) whatever the command line of the replay leaves out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

int RunGame(const std::string& args) {
  const std::string cmd = std::string(GAME_BINARY) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Record, ARecordedRunReplaysToTheSameTrace) {
  const auto dir = std::filesystem::temp_directory_path() / ("record-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The hands and the clock of a windowed run: the help and the briefing
  // closed with the mouse (their buttons sit in the middle, low), a walk, a
  // turn, a shot, the pause and resume from the keyboard, and frames that
  // come 1/60, 1/24 or 1/45 s apart.
  {
    std::ofstream drive(dir / "hands.txt");
    drive << "0.01 frametime 0.0166\n0.2 mouse 640 520\n0.3 button 0 down\n0.35 button 0 up\n"
             "0.5 button 0 down\n0.55 button 0 up\n"
             "0.7 frametime 0.0417\n0.8 key W down\n1.6 frametime 0.0222\n2.0 key D down\n2.4 key D up\n"
             "2.6 scroll 1\n3.0 key Space down\n3.3 key Space up\n3.6 key W up\n3.8 key Escape down\n"
             "3.9 key Escape up\n4.5 key Escape down\n4.6 key Escape up\n";
  }
  const std::string store = (dir / "store.json").string();
  ASSERT_EQ(RunGame("--headless --scene GamePlay --level 1 --frames 240 --store " + store + " --input-script " +
                (dir / "hands.txt").string() + " --record " + (dir / "run.txt").string() + " --trace " +
                (dir / "played.jsonl").string()),
            0);
  ASSERT_EQ(RunGame("--headless --input-script " + (dir / "run.txt").string() + " --store " + store + " --trace " +
                (dir / "replayed.jsonl").string()),
            0);
  const std::string played = Read(dir / "played.jsonl"), replayed = Read(dir / "replayed.jsonl");
  ASSERT_NE(played.find("\"deactivated\":[\"MissionDialog\"]"), std::string::npos)
      << "the run got past its briefing (its button has moved?)";
  ASSERT_NE(played.find("\"activated\":[\"PauseDialog\"]"), std::string::npos) << "and was paused";
  EXPECT_EQ(std::hash<std::string>{}(replayed), std::hash<std::string>{}(played));
  EXPECT_EQ(replayed, played);
  std::filesystem::remove_all(dir);
}

TEST(Record, AFileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  EXPECT_EQ(RunGame("--headless --frames 1 --record /no/such/folder/run.txt"), 1);
}

}  // namespace
