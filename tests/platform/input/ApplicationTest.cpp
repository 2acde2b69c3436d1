// System services: addresses reach the browser only when they are plain
// http(s), handed to the system opener (xdg-open here) without a shell;
// refused ones start nothing.
// A stand-in xdg-open on PATH records what was actually started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Puts the static Application class through its address opening and its run-wide settings. Two
// tests feed one shared table of refused addresses to OpenURL, first headless, where accepted
// addresses are just listed, then windowed, where a fake opener writes down what it was started
// with. The last test reads each setting before and after changing it. Application's state belongs
// to the process rather than to a test, so the fixture resets it on both sides, and SetUp also
// empties the log that the refusal checks search.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    Application::Reset();
  }
  void TearDown() override { Application::Reset(); }
};

// Each entry breaks the accepted form in its own way: another scheme, shell characters, whitespace
// or a line break, a missing host, a bad percent escape, nothing at all, or something in front of
// the scheme. Both OpenURL tests walk this table, so a new entry is checked headless and windowed.
const char* const kRefused[] = {
    "file:///etc/passwd",
    "javascript:alert(1)",
    "ftp://example.com/x",
    "https://example.com/;rm -rf ~",
    "https://example.com/$(id)",
    "https://example.com/`id`",
    "https://example.com/a|b",
    "https://example.com/a&&b",
    "https://example.com/a>out",
    "https://example.com/it's",
    "https://example.com/\"q\"",
    "https://example.com/a b",
    "https://example.com/a\nb",
    "https://example.com/a\\b",
    "https://",
    "http:///etc/passwd",
    "https://example.com/%zz",
    "",
    " https://example.com",
    "-https://example.com",
};

TEST_F(ApplicationTest, OpenUrlRefusesEverythingButPlainHttpAddresses) {
  for (const char* url : kRefused) {
    // Emptied for each address, since the refusal logged for the first one would otherwise satisfy
    // the check for all that follow.
    Log::Clear();
    EXPECT_FALSE(Application::OpenURL(url)) << url;
    EXPECT_TRUE(Log::Contains("OpenURL refused")) << url;
  }
  EXPECT_TRUE(Application::openedUrls().empty());
}

TEST_F(ApplicationTest, HeadlessRunsRecordAcceptedAddressesWithoutStartingAnything) {
  ASSERT_TRUE(Application::isHeadless());
  EXPECT_TRUE(Application::OpenURL("https://example.com/privacy-policy.html"));
  // An upper-case scheme, a port, a query and a fragment are all accepted, and the list below
  // shows the address is kept exactly as passed.
  EXPECT_TRUE(Application::OpenURL("HTTP://example.com:8080/terms?lang=en#top"));
  EXPECT_EQ(Application::openedUrls(),
            (std::vector<std::string>{"https://example.com/privacy-policy.html", "HTTP://example.com:8080/terms?lang=en#top"}));
}

// Windowed path with a fake browser launcher: refused addresses start no
// process at all, an accepted one arrives as exactly one argument.
TEST_F(ApplicationTest, WindowedOpenSpawnsXdgOpenWithTheAddressAsOneArgument) {
  fs::path dir = fs::path(::testing::TempDir()) / "fake-xdg-open";
  fs::create_directories(dir);
  fs::path log = dir / "started.txt";
  // The fake opener appends, so a file left by an earlier run would end the wait below at once and
  // spoil the comparison.
  fs::remove(log);
  {
    std::ofstream script(dir / "xdg-open");
    // Writes the argument count, a bar and the first argument. An address split in two would give
    // a count of 2.
    script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log.string() << "'\n";
  }
  // A file written through ofstream is not executable by default, and a PATH lookup needs it to
  // be.
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Placed in front of the old PATH so that this xdg-open is found before an installed one.
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  Application::SetHeadless(false);

  for (const char* url : kRefused) EXPECT_FALSE(Application::OpenURL(url)) << url;
  EXPECT_TRUE(Application::OpenURL("https://example.com/a?id=com.game"));

  std::string content;
  // The opener is a separate process and may write late, so the file is polled up to 100 times at
  // 50 ms, about 5 seconds, until something is in it.
  for (int i = 0; i < 100 && content.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    content = ss.str();
  }
  setenv("PATH", oldPath.c_str(), 1);
  // The whole file is compared, so a line written by a refused address by then would fail here as
  // well.
  EXPECT_EQ(content, "1|https://example.com/a?id=com.game\n");
  fs::remove_all(dir);
}

TEST_F(ApplicationTest, SettingsAreKeptHeadless) {
  EXPECT_FALSE(Application::neverSleep());
  Application::SetNeverSleep(true);
  EXPECT_TRUE(Application::neverSleep());

  EXPECT_EQ(Application::targetFrameRate(), -1);
  Application::SetTargetFrameRate(60);
  EXPECT_EQ(Application::targetFrameRate(), 60);
  Application::SetTargetFrameRate(0);
  // Setting 0 reads back as -1, the same value as before any rate was set.
  EXPECT_EQ(Application::targetFrameRate(), -1);

  EXPECT_FALSE(Application::cursorLocked());
  EXPECT_TRUE(Application::cursorVisible());
  Application::SetCursorLocked(true);
  Application::SetCursorVisible(false);
  EXPECT_TRUE(Application::cursorLocked());
  EXPECT_FALSE(Application::cursorVisible());

  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::Reset();
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_TRUE(Application::cursorVisible());
}

}  // namespace
