// Whole-file reads: the bytes come back exactly whatever the size, a file
// over the limit is refused, and lines read first are not read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/DataFile.h"

using namespace eng;

namespace {

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("datafile-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir;
};

// Text of `n` bytes that differs at every position, so a dropped or doubled
// chunk shows.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

TEST_F(DataFileTest, WholeFilesReadExactlyUpToTheLimit) {
  struct Case {
    size_t size, limit;
    bool ok;
  };
  const std::vector<Case> cases = {
      {0, 100, true},          {1, 100, true},           {100, 100, true},    {101, 100, false},
      {16384, 16384, true},    {16385, 16384, false},    {40000, 1 << 20, true}, {300000, 100000, false},
      {300000, 1 << 20, true}, {70000, static_cast<size_t>(-1), true},
  };
  // One string read into again and again (its storage is reused), and a
  // fresh one holding text of its own each time.
  std::string reused;
  for (const bool fresh : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit) + (fresh ? ", fresh" : ""));
      const std::string bytes = Pattern(c.size);
      const std::string path = Write("f.bin", bytes);
      std::string own = "left over", why;
      std::string& out = fresh ? own : reused;
      if (!fresh) out.clear();
      const DataFileState s = ReadDataFile(path, out, why, c.limit);
      if (c.ok) {
        ASSERT_EQ(s, DataFileState::Ok) << why;
        EXPECT_EQ(out, bytes);
      } else {
        EXPECT_EQ(s, DataFileState::Refused);
        EXPECT_EQ(why, "is larger than " + std::to_string(c.limit) + " bytes");
        EXPECT_EQ(out, fresh ? "left over" : "");  // untouched by a refused read
      }
    }
  }
}

TEST_F(DataFileTest, ReadAllAfterLinesGivesTheRest) {
  const std::string rest = Pattern(50000);
  const std::string path = Write("lines.txt", "first\nsecond\n" + rest);
  DataFile f;
  std::string why, line, out;
  ASSERT_EQ(f.Open(path, why), DataFileState::Ok) << why;
  ASSERT_TRUE(f.ReadLine(line, 100, why)) << why;
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(f.ReadAll(out, why, 1 << 20)) << why;
  EXPECT_EQ(out, "second\n" + rest);
}

}  // namespace
