// The executable as a script or a bot meets it: exit codes, usage on bad
// input and damaged files, signals, and the per-frame trace of a headless run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "platform/scene/SceneLoader.h"

namespace {

struct ProcessResult {
  int code;
  std::string output;
};

// `env` is put before the command ("NAME=value ..."). The run is bounded in
// time, so a game that would block shows as a failure.
ProcessResult RunGame(const std::string& args, const std::string& env = "") {
  std::string cmd = env + (env.empty() ? "" : " ") + "timeout 300 " + std::string(GAME_BINARY) + " " + args + " 2>&1";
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

// Each test's own folder under the system's temporary folder; the folders a
// process made are removed when its tests are done, so runs leave no copies
// of the assets behind.
class TempDirs : public ::testing::Environment {
 public:
  static std::vector<std::filesystem::path>& Made() {
    static std::vector<std::filesystem::path> made;
    return made;
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& d : Made()) std::filesystem::remove_all(d, ec);
    Made().clear();
  }
};
const auto* const kTempDirs = ::testing::AddGlobalTestEnvironment(new TempDirs);

std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("game-app-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  if (std::find(TempDirs::Made().begin(), TempDirs::Made().end(), dir) == TempDirs::Made().end())
    TempDirs::Made().push_back(dir);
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
      {{"--career"}},
      {{"--career", "--autoplay", "--level", "3"}},
      {{"--career", "--autoplay", "--scene", "MainMenu"}},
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

// A career belongs to the bot from the first level: on a store that holds a
// player's progress it would overwrite it, so it refuses to start and leaves
// the file as it was.
TEST(GameBinary, CareerRefusesAStoreWithProgress) {
  auto dir = TempDir();
  const auto store = dir / "s.json";
  {
    std::ofstream f(store);
    f << R"({"version":1,"ints":{"Coins":25000,"UnlockLevels":2}})";
  }
  const std::string before = [&] {
    std::ifstream f(store);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  ProcessResult r = RunGame("--headless --autoplay --career --store " + store.string());
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("fresh store"), std::string::npos) << r.output;
  std::ifstream f(store);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), before);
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

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ReplaceFirst(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadAll(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The line of `output` that holds `part`, "" when none does.
std::string LineWith(const std::string& output, const std::string& part) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.find(part) != std::string::npos) return line;
  return "";
}

// Every kind of data file the game reads, damaged in a way of its own: the
// run says what is wrong in one line naming the file, and ends with the
// status a script can act on (1: could not start; 0: started, the damage
// set aside). A pipe where a file belongs is refused, never waited on.
TEST(GameBinary, DamagedFilesAreNamedInOneLineWithTheirExitStatus) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& assets, const fs::path& dir)> damage;
    std::string args;  // after the common ones
    int code;
    std::vector<std::string> lines;  // each expected whole on one line of output
  };
  std::string chain = R"({"objects": [)";
  for (int i = 0; i < 6000; ++i) chain += R"({"name": "N", "children": [)";
  for (int i = 0; i < 6000; ++i) chain += "]}";
  chain += "]}";
  const std::vector<Case> cases = {
      {"scene cut short",
       [](const fs::path& a, const fs::path&) {
         std::string t = ReadAll(a / "scenes/GamePlay.json");
         std::ofstream(a / "scenes/GamePlay.json", std::ios::trunc) << t.substr(0, t.size() / 2);
       },
       "--scene GamePlay", 1, {"scenes/GamePlay.json: malformed JSON"}},
      {"scene is a pipe",
       [](const fs::path& a, const fs::path&) {
         fs::remove(a / "scenes/GamePlay.json");
         mkfifo((a / "scenes/GamePlay.json").c_str(), 0600);
       },
       "--scene GamePlay", 1, {"scenes/GamePlay.json: is a named pipe, not a file"}},
      {"level beyond float range",
       [](const fs::path& a, const fs::path&) {
         ReplaceFirst(a / "levels/Level1.json", "\"objects\": [", R"("objects": [{"name": "Far", "position": [1e39, 0, 0]},)");
       },
       "--scene GamePlay", 1, {"levels/Level1.json: ", "Far: position: item 0: number 1e+39 is outside the float range"}},
      {"level nested 6000 deep",
       [chain](const fs::path& a, const fs::path&) { std::ofstream(a / "levels/Level2.json", std::ios::trunc) << chain; },
       "--scene GamePlay", 1,
       {"levels/Level2.json: line 1: nested deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels"}},
      {"template file is a folder",
       [](const fs::path& a, const fs::path&) {
         fs::remove(a / "templates/Combat.json");
         fs::create_directory(a / "templates/Combat.json");
       },
       "--scene GamePlay", 1, {"include \"templates/Combat.json\": is a folder, not a file"}},
      {"build list entry leaves the assets",
       [](const fs::path& a, const fs::path&) {
         ReplaceFirst(a / "scenes/build.json", "\"file\": \"scenes/GamePlay.json\"", "\"file\": \"../GamePlay.json\"");
       },
       "--scene GamePlay", 1,
       {"scenes/build.json: scene 4 \"GamePlay\": file \"../GamePlay.json\": path leaves the assets folder",
        "Scene 'GamePlay' with build index 4 couldn't be loaded: its entry in scenes/build.json is bad"}},
      {"store is garbage", [](const fs::path&, const fs::path& d) { std::ofstream(d / "s.json") << "{\"ver"; }, "", 0,
       {"s.json is unusable (invalid JSON", "moved it to"}},
      {"store is a pipe", [](const fs::path&, const fs::path& d) { mkfifo((d / "s.json").c_str(), 0600); }, "", 0,
       {"s.json is unusable (is a named pipe, not a file); moved it to"}},
      {"input script line",
       [](const fs::path&, const fs::path& d) { std::ofstream(d / "in.txt") << "0 tap Fire\n0.5 jump\x1b[2J\n"; },
       "--input-script IN", 1, {"in.txt:2: unknown verb \"jump\\x1B[2J\""}},
      // The command line refuses a folder before the run starts, as a usage error.
      {"input script is a folder", [](const fs::path&, const fs::path& d) { fs::create_directory(d / "in.txt"); },
       "--input-script IN", 2, {"--input-script: File is actually a directory"}},
      {"input script is a pipe", [](const fs::path&, const fs::path& d) { mkfifo((d / "in.txt").c_str(), 0600); },
       "--input-script IN", 1, {"in.txt: cannot open input script: is a named pipe, not a file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = TempDir() / ("case" + std::to_string(&c - cases.data()));
    const fs::path assets = dir / "assets";
    fs::create_directories(dir);
    fs::copy(fs::path(GAME_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    c.damage(assets, dir);
    std::string args = c.args;
    if (size_t at = args.find("IN"); at != std::string::npos) args.replace(at, 2, (dir / "in.txt").string());
    ProcessResult r =
        RunGame("--headless --frames 5 --store " + (dir / "s.json").string() + " " + args, "GAME_ASSETS=" + assets.string());
    EXPECT_EQ(r.code, c.code) << r.output;
    for (const std::string& part : c.lines) EXPECT_NE(LineWith(r.output, part), "") << part << "\n" << r.output.substr(0, 2000);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
  }
}

}  // namespace

namespace {

// Asked to stop (as a session or a process manager does), the run finishes
// its frame, saves what only memory held and exits normally.
TEST(GameBinary, AStopSignalSavesAndQuitsCleanly) {
  const auto dir = TempDir();
  const std::string store = (dir / "s.json").string();
  const std::string trace = (dir / "t.jsonl").string();
  const std::string log = (dir / "out.txt").string();
  std::vector<std::string> args = {GAME_BINARY, "--headless", "--level", "3", "--store", store, "--trace", trace};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, GAME_BINARY, &io, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&io);
  // Running for real: a few frames in the trace.
  for (int i = 0; i < 3000; ++i) {
    const std::string frames = ReadAll(trace);
    if (std::count(frames.begin(), frames.end(), '\n') >= 20) break;
    usleep(10000);
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string out = ReadAll(log);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, status " << status << "\n" << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(LineWith(out, "stopped by signal 15"), "") << out;
  EXPECT_NE(ReadAll(store).find("\"CurrentLevel\":3"), std::string::npos) << ReadAll(store);
}

// A store that cannot be written: each save point says so in one line, the
// bot does not claim coins the disk never got, and the exit status tells.
TEST(GameBinary, ProgressThatNeverReachesTheDiskFailsTheRun) {
  const auto dir = TempDir();
  std::ofstream(dir / "blocker") << "a file where the store's folder must go";
  const std::string store = (dir / "blocker" / "s.json").string();
  ProcessResult r = RunGame("--headless --level 0 --autoplay --store " + store);
  EXPECT_EQ(r.code, game::kExitNotSaved) << r.output;
  const std::string result = LineWith(r.output, "won level 0 in ");
  EXPECT_NE(result.find("game seconds, not saved"), std::string::npos) << r.output;
  EXPECT_EQ(result.find("coins"), std::string::npos) << result;
  EXPECT_NE(LineWith(r.output, "store: cannot save " + store + ": "), "") << r.output;
}

}  // namespace
