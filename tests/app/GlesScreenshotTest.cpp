// The phone's GL path on this machine: the game binary run with --gles (an
// OpenGL ES 3.0 context and "#version 300 es" shaders) draws level 0 as the
// desktop GL 3.3 path does, within a small tolerance per pixel. Needs a
// display with Mesa (scripts/with-display.sh); skipped without one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include "support/Display.h"
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::string log;
};

Shot Take(const fs::path& dir, const std::string& name, const std::string& extra) {
  Shot s;
  const fs::path png = dir / (name + ".png");
  const std::string cmd = std::string(GAME_BINARY) + " --scene GamePlay --level 0 --frames 20 --seed 3 --store '" +
                          (dir / (name + ".json")).string() + "' --screenshot '" + png.string() + "' " + extra + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.log.append(buf, n);
  pclose(p);
  int channels = 0;
  unsigned char* data = stbi_load(png.string().c_str(), &s.width, &s.height, &channels, 3);
  if (data) {
    s.rgb.assign(data, data + static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
    stbi_image_free(data);
  }
  return s;
}

TEST(GlesScreenshot, LevelZeroLooksTheSameAsOnDesktopGl) {
  if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
  const fs::path dir = fs::temp_directory_path() / ("gles-shot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  Shot desktop = Take(dir, "desktop", "");
  Shot gles = Take(dir, "gles", "--gles");
  ASSERT_FALSE(desktop.rgb.empty()) << desktop.log;
  ASSERT_FALSE(gles.rgb.empty()) << gles.log;
  EXPECT_NE(gles.log.find("OpenGL ES"), std::string::npos) << "an ES context was made: " << gles.log;
  EXPECT_EQ(gles.log.find("shader"), std::string::npos) << "every shader compiles: " << gles.log;
  ASSERT_EQ(desktop.width, gles.width);
  ASSERT_EQ(desktop.height, gles.height);

  // Loose on purpose: the two paths may round a little differently, but a
  // shader that fails, a missing texture or a lost shadow shows far beyond.
  size_t off = 0;
  double sum = 0;
  for (size_t i = 0; i < desktop.rgb.size(); ++i) {
    const int d = std::abs(static_cast<int>(desktop.rgb[i]) - static_cast<int>(gles.rgb[i]));
    sum += d;
    if (d > 8) ++off;
  }
  const double pixels = static_cast<double>(desktop.rgb.size());
  EXPECT_LT(sum / pixels, 0.5) << "mean difference per channel";
  EXPECT_LT(static_cast<double>(off) / pixels, 0.005) << "share of channels more than 8 apart";

  // A frame that drew nothing would match too: the picture must hold the
  // level (sky, ground, the briefing) rather than one flat colour.
  int lo = 255, hi = 0;
  for (unsigned char c : gles.rgb) {
    lo = std::min<int>(lo, c);
    hi = std::max<int>(hi, c);
  }
  EXPECT_GT(hi - lo, 100);
  fs::remove_all(dir);
}

}  // namespace
