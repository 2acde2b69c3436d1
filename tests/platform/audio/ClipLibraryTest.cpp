// The synthesised clips as built: every loop joins its end to its start with
// no click (a jump at the seam no bigger than the steps around it; a loop cut
// off mid-wave shows what the check catches), the music runs at least half a
// minute without any bar coming back unchanged, and the shared clips are only
// made when something reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipLibrary.h"

using namespace eng;

namespace {

// The jump from the last sample to the first, against the largest step
// within 20 ms on either side of the seam: above 1 is a click.
double SeamRatio(const AudioClip& clip) {
  const std::size_t n = clip.sampleCount();
  const auto window = static_cast<std::size_t>(clip.sampleRate() / 50);
  double local = 0;
  for (std::size_t k = 1; k < window; ++k) {
    local = std::max<double>(local, std::fabs(clip.Sample(k) - clip.Sample(k - 1)));
    local = std::max<double>(local, std::fabs(clip.Sample(n - k) - clip.Sample(n - k - 1)));
  }
  const double jump = std::fabs(clip.Sample(0) - clip.Sample(n - 1));
  return local > 0 ? jump / local : jump;
}

TEST(ClipLoops, EveryLoopJoinsWithoutAClick) {
  for (const char* name : {"car_engine", "tank_engine", "heli_rotor", "plane_engine", "amb_wind", "amb_sea",
                           "amb_birds", "amb_engines", "music_menu", "music_mission"}) {
    auto clip = ClipLibrary::Synthesise(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_LE(SeamRatio(*clip), 1.0) << name;
  }
  // A 440 Hz tone stopped a quarter period short clicks at every repeat.
  std::vector<float> cut(22050 + 12);
  for (std::size_t i = 0; i < cut.size(); ++i) cut[i] = static_cast<float>(0.5 * std::sin(6.283185307 * 440.0 * i / 22050));
  EXPECT_GT(SeamRatio(AudioClip("cut", 22050, cut)), 1.0);
}

// Normalised correlation of two equal spans.
double Similarity(const AudioClip& clip, std::size_t a, std::size_t b, std::size_t length) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < length; ++i) {
    double x = clip.Sample(a + i), y = clip.Sample(b + i);
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return ab / std::sqrt(aa * bb + 1e-12);
}

TEST(ClipMusic, EachPieceRunsHalfAMinuteWithoutRepeatingABar) {
  struct Piece {
    const char* name;
    int bpm, bars;
  };
  for (const Piece& p : {Piece{"music_menu", 84, 12}, Piece{"music_mission", 105, 16}}) {
    SCOPED_TRACE(p.name);
    auto clip = ClipLibrary::Synthesise(p.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), 30.0f);
    const std::size_t bar = clip->sampleCount() / static_cast<std::size_t>(p.bars);
    EXPECT_EQ(bar, static_cast<std::size_t>(std::lround(clip->sampleRate() * 4 * 60.0 / p.bpm)))
        << "the piece is whole bars long, so the loop lands on the downbeat";
    double most = 0;
    for (int i = 0; i < p.bars; ++i)
      for (int j = i + 1; j < p.bars; ++j) most = std::max(most, Similarity(*clip, bar * i, bar * j, bar));
    EXPECT_LT(most, 0.9) << "no bar comes back as it was";
  }
}

TEST(ClipLibraryTest, SharedClipsKnowTheirLengthAndAreMadeOnlyWhenRead) {
  auto sea = ClipLibrary::Get("amb_sea");
  ASSERT_NE(sea, nullptr);
  EXPECT_FALSE(sea->ready());
  EXPECT_NEAR(sea->length(), 16.0f, 1e-3f) << "the length is known before the samples";
  const int before = ClipLibrary::SynthesisedCount();
  const float first = sea->Sample(100);
  EXPECT_TRUE(sea->ready());
  EXPECT_EQ(ClipLibrary::SynthesisedCount(), before + 1);
  EXPECT_EQ(sea->sampleCount(), ClipLibrary::Synthesise("amb_sea")->sampleCount());
  EXPECT_EQ(first, ClipLibrary::Synthesise("amb_sea")->Sample(100)) << "the same samples every build";
  EXPECT_EQ(ClipLibrary::Get("amb_sea"), sea) << "kept, not rebuilt";
}

}  // namespace
