// The numbers of the mission screen: the countdown in minutes and seconds on
// the time bar, and the player's coins, both as they stand at each moment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mission/Timer.h"
#include "platform/ui/Text.h"
#include "ui/CoinsLabel.h"
#include "ui/CountdownLabel.h"
#include "ui/GameplayUIWorld.h"

namespace uitest {
namespace {

TEST(HudLabels, CountdownReadsMinutesAndSecondsRoundedUp) {
  struct Case {
    float left;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {240, "4:00"},   {239.2f, "4:00"}, {60.5f, "1:01"}, {59.01f, "1:00"}, {59, "0:59"},
      {9.5f, "0:10"},  {0.2f, "0:01"},   {0, "0:00"},     {-3, "0:00"},     {3600, "60:00"},
      {std::numeric_limits<float>::quiet_NaN(), "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(CountdownLabel::Format(c.left), c.shown) << c.left;
}

std::string Caption(Mission& run, const std::string& path) { return run.At(path).GetComponent<Text>()->text; }

TEST(HudLabels, TheTimeBarCountsDownAndTheCoinsFollowTheStore) {
  Progress p;
  p.store->SetInt("Coins", 2500);
  Mission run(0);
  run.Frames(1);
  // Behind the briefing the whole allowance shows.
  EXPECT_EQ(Caption(run, "Canvas/TimeSlider/Caption"), "TIME 5:00");
  EXPECT_EQ(Caption(run, "Canvas/Coins"), "$ : 2500");
  run.Play();
  run.Seconds(1.5);
  EXPECT_EQ(Caption(run, "Canvas/TimeSlider/Caption"), "TIME 4:59");
  run.gm->GameOver(true);  // the win pays 10000
  run.Frames(1);
  EXPECT_EQ(Caption(run, "Canvas/Coins"), "$ : 12500");
}

// The labels skip frames on which their number did not change; what other
// code writes over them, and a new prefix, must still be put right at once.
TEST(HudLabels, AnOverwrittenCaptionOrANewPrefixShowsOnTheNextFrame) {
  Progress p;
  p.store->SetInt("Coins", 2500);
  Mission run(0);
  run.Frames(1);
  Text& time = run.At("Canvas/TimeSlider/Caption").GetComponent<Text>().Checked();
  Text& coins = run.At("Canvas/Coins").GetComponent<Text>().Checked();
  time.SetText("scribbled");
  coins.SetText("scribbled");
  run.Frames(1);
  EXPECT_EQ(time.text, "TIME 5:00");
  EXPECT_EQ(coins.text, "$ : 2500");
  run.engine.FindObjectOfType<CountdownLabel>().Checked().prefix = "LEFT ";
  run.engine.FindObjectOfType<CoinsLabel>().Checked().prefix = "Coins ";
  run.Frames(1);
  EXPECT_EQ(time.text, "LEFT 5:00");
  EXPECT_EQ(coins.text, "Coins 2500");
}

}  // namespace
}  // namespace uitest
