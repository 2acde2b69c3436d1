// The assets folder is found at run time from where the game lies: a copy of
// the build in another folder, an installed layout, or nothing at all (a clear
// error). No path of the build machine may be needed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Assets.h"

namespace fs = std::filesystem;

namespace {

fs::path Fresh(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("asset-root-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The binary is big in sanitizer builds: a hard link when the folders share
// a file system, a copy otherwise.
void PlaceGame(const fs::path& to) {
  fs::create_directories(to.parent_path());
  std::error_code ec;
  fs::create_hard_link(GAME_BINARY, to, ec);
  if (ec) fs::copy_file(GAME_BINARY, to);
}

void CopyAssets(const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy(fs::path(GAME_SOURCE_DIR) / "assets", to, fs::copy_options::recursive);
}

struct Outcome {
  int code = -1;
  std::string output;
};

// Started from its own folder with no GAME_ASSETS, as a user would start it.
Outcome Start(const fs::path& game, const std::string& args) {
  const std::string cmd = "cd '" + game.parent_path().string() + "' && env -u GAME_ASSETS '" + game.string() + "' " +
                          args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(AssetRoot, ACopiedOrInstalledGameFindsItsOwnAssets) {
  struct Case {
    const char* name;
    const char* game;    // below the case's folder
    const char* assets;  // below the case's folder
  };
  const Case cases[] = {
      {"beside", "game", "assets"},
      {"installed", "bin/game", "share/game/assets"},
      {"above", "build/release/src/game", "assets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh(c.name);
    PlaceGame(dir / c.game);
    CopyAssets(dir / c.assets);
    const fs::path trace = dir / "trace.jsonl";
    Outcome r = Start(dir / c.game, "--headless --frames 3 --store '" + (dir / "s.json").string() + "' --trace '" +
                                    trace.string() + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"scene\":\"Splash\""), std::string::npos) << text.str().substr(0, 300);
    fs::remove_all(dir);
  }
}

TEST(AssetRoot, AGameWithoutAssetsSaysWhereItLooked) {
  const fs::path dir = Fresh("none");
  PlaceGame(dir / "game");
  Outcome r = Start(dir / "game", "--headless --frames 3 --store '" + (dir / "s.json").string() + "'");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find((dir / "assets").string()), std::string::npos) << r.output;
  fs::remove_all(dir);
}

TEST(AssetRoot, TheNearestFolderWins) {
  const fs::path dir = Fresh("nearest");
  auto make = [](const fs::path& assets) {
    fs::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "build.json") << "{}";
  };
  make(dir / "assets");
  make(dir / "a" / "share" / "game" / "assets");
  fs::create_directories(dir / "a" / "b" / "assets");  // no build list: not an assets folder
  EXPECT_EQ(eng::FindAssetsDirFrom((dir / "a" / "b").string()), (dir / "a" / "share" / "game" / "assets").string());
  make(dir / "a" / "b" / "assets");
  EXPECT_EQ(eng::FindAssetsDirFrom((dir / "a" / "b").string()), (dir / "a" / "b" / "assets").string());
  EXPECT_EQ(eng::FindAssetsDirFrom((dir / "x").string()), (dir / "assets").string()) << "a folder not made yet";
  fs::remove_all(dir);
}

}  // namespace
