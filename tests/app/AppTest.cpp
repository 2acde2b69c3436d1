// The executable as a script or a bot meets it: exit codes, usage on bad
// input, and the per-frame trace of a headless run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppOptions.h"

namespace {

struct ProcessResult {
  int code;
  std::string output;
};

// `env` is put before the command ("NAME=value ...").
ProcessResult RunGame(const std::string& args, const std::string& env = "") {
  std::string cmd = env + (env.empty() ? "" : " ") + std::string(GAME_BINARY) + " " + args + " 2>&1";
  ProcessResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("game-app-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir;
}

int Parse(std::vector<std::string> args, game::AppOptions& out, std::string& err) {
  args.insert(args.begin(), "game");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream log, e;
  int code = game::ParseOptions(static_cast<int>(argv.size()), argv.data(), out, log, e);
  err = e.str();
  return code;
}

TEST(AppOptions, UsageErrorsExitWithTwoAndShowTheUsage) {
  struct Case {
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"--no-such-option"}},
      {{"--level", "10"}},
      {{"--level", "-1"}},
      {{"--level", "three"}},
      {{"--frames", "-5"}},
      {{"--host", "telnet"}},
      {{"--host", "log:"}},
      {{"--input-script", "/no/such/file"}},
      {{"--headless", "--screenshot", "x.png"}},
      {{"--window", "1280"}},
      {{"--window", "1280x"}},
      {{"--window", "x720"}},
      {{"--window", "1280x720x3"}},
      {{"--window", "-1280x720"}},
      {{"--window", "100x720"}},
      {{"--window", "1280x99999"}},
  };
  for (const auto& c : cases) {
    game::AppOptions o;
    std::string err;
    EXPECT_EQ(Parse(c.args, o, err), 2) << c.args[0];
    EXPECT_NE(err.find("--headless"), std::string::npos) << "usage is shown for " << c.args[0];
  }
}

TEST(AppOptions, ValuesAreTaken) {
  game::AppOptions o;
  std::string err;
  ASSERT_EQ(Parse({"--headless", "--scene", "GamePlay", "--level", "3", "--frames", "12", "--host", "log:/tmp/h",
                   "--seed", "7", "--window", "2340X1080"},
                  o, err),
            -1)
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "GamePlay");
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.host, "log:/tmp/h");
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(o.windowWidth, 2340);
  EXPECT_EQ(o.windowHeight, 1080);
  game::AppOptions defaults;
  ASSERT_EQ(Parse({"--headless"}, defaults, err), -1);
  EXPECT_EQ(defaults.windowWidth, 1280);
  EXPECT_EQ(defaults.windowHeight, 720);
}

TEST(GameBinary, HelpExitsWithZero) {
  ProcessResult r = RunGame("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("--input-script"), std::string::npos);
}

TEST(GameBinary, BadOptionExitsWithTwo) {
  ProcessResult r = RunGame("--frobnicate");
  EXPECT_EQ(r.code, 2);
}

TEST(GameBinary, UnknownSceneExitsWithOne) {
  auto dir = TempDir();
  ProcessResult r = RunGame("--headless --frames 5 --store " + (dir / "s.json").string() + " --scene NoSuchScene");
  EXPECT_EQ(r.code, 1) << r.output;
}

TEST(GameBinary, HeadlessRunWritesOneTraceLinePerFrame) {
  auto dir = TempDir();
  auto trace = dir / "trace.jsonl";
  ProcessResult r = RunGame("--headless --frames 30 --seed 1 --store " + (dir / "s.json").string() + " --trace " +
                  trace.string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(trace);
  std::string line;
  int lines = 0;
  std::string last;
  while (std::getline(in, line)) {
    ++lines;
    last = line;
  }
  EXPECT_EQ(lines, 30);
  EXPECT_NE(last.find("\"frame\":30"), std::string::npos) << last;
  EXPECT_NE(last.find("\"scene\":"), std::string::npos);
  EXPECT_NE(last.find("\"timeScale\":"), std::string::npos);
  EXPECT_NE(last.find("\"order\":["), std::string::npos);
}

// Within a frame the trace keeps the order of what happened across kinds: a
// dialog closing, the store write it causes and the save after it.
TEST(GameBinary, TraceKeepsTheOrderOfAFramesChanges) {
  auto dir = TempDir();
  auto trace = dir / "trace.jsonl";
  auto script = dir / "s.txt";
  std::ofstream(script) << "0.5 click Canvas/StoryDialog/Box/StoryOkBtn\n1.0 click Canvas/HelpDialog/Box/HelpOkBtn\n";
  ProcessResult r = RunGame("--headless --scene GamePlay --level 0 --frames 90 --store " + (dir / "s.json").string() +
                            " --input-script " + script.string() + " --trace " + trace.string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(trace);
  std::string line, found;
  while (std::getline(in, line))
    if (line.find("\"name\":\"HelpDialog\"") != std::string::npos) found = line;
  ASSERT_FALSE(found.empty()) << "the help dialog never closed";
  const size_t order = found.find("\"order\":[");
  ASSERT_NE(order, std::string::npos);
  const size_t closed = found.find("\"kind\":\"deactivated\",\"name\":\"HelpDialog\"", order);
  const size_t set = found.find("\"kind\":\"store\",\"op\":\"set\",\"key\":\"showHelp\"", order);
  const size_t saved = found.find("\"kind\":\"store\",\"op\":\"save\"", order);
  ASSERT_NE(closed, std::string::npos) << found;
  ASSERT_NE(set, std::string::npos) << found;
  ASSERT_NE(saved, std::string::npos) << found;
  EXPECT_LT(closed, set);
  EXPECT_LT(set, saved);
}

}  // namespace

namespace {

// What the run wrote is on disk after a normal quit, without waiting for the
// game's next save of its own.
TEST(GameBinary, ANormalQuitKeepsTheRunsProgress) {
  auto dir = TempDir();
  auto store = dir / "s.json";
  ProcessResult r = RunGame("--headless --frames 3 --level 3 --store " + store.string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(store);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"CurrentLevel\":3"), std::string::npos) << text.str();
}

}  // namespace

namespace {

// The README's controls table is the one the game writes from its bindings.
TEST(GameBinary, ControlsTableIsTheReadmes) {
  const ProcessResult r = RunGame("--controls");
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  const std::string open = "<!-- controls: written by `game --controls` from assets/input/bindings.txt -->\n";
  const size_t from = text.find(open);
  const size_t to = text.find("<!-- /controls -->");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(text.substr(from + open.size(), to - from - open.size()), r.output)
      << "rewrite the README's table with: game --controls";
}

// A bad binding stops the game before it starts, naming the file and line.
TEST(GameBinary, BadBindingsFileIsRefusedWithItsLine) {
  const auto dir = TempDir();
  std::filesystem::create_directories(dir / "input");
  std::ofstream(dir / "input" / "bindings.txt") << "# bindings\nbutton Fire keys=Space\nbutton Jump keys=Spcae\n";
  const ProcessResult r = RunGame("--headless --frames 1", "GAME_ASSETS=" + dir.string());
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("bindings.txt:3: keys: unknown key \"Spcae\""), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
