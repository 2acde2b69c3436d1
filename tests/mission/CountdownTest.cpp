// The countdown: scaled frame time, the slider, expiry in the first frame
// below zero, and the hand-over of the loss.
#include <gtest/gtest.h>

#include "MissionWorld.h"
#include "mission/MissionTrace.h"

namespace missiontest {
namespace {

// Runs a Timer inside a MissionWorld with one on-foot stage and one objective, and checks how the
// time left, the slider and the reported outcome move together. The mission time has to be set
// before the first engine step, because the starts in that step read it. Tests then step frames
// and often write timeLeft by hand, to put the countdown a frame or two from expiry. Losses and
// wins are read back from w.outcomes. The last test uses the same set-up for the changes
// MissionTrace reports.
struct Countdown {
  explicit Countdown(float missionTime = 90) {
    w.AddStage(0, Kind::OnFoot);
    w.AddObjective(0, "Reach");
    w.ObjectivesOf(0).MissionTime = missionTime;
    w.slider->minValue = -10;  // lets the negative value show
    // The start replaces this maximum with the mission time: the first test finds 90 here.
    w.slider->maxValue = 1000;
  }
  MissionWorld w;
};

TEST(Countdown, StartsWithTheMissionTimeAndRunsOnScaledFrameTime) {
  Countdown c;
  c.w.engine.SetTimeScale(0);  // frozen behind the briefing from the first frame
  c.w.engine.Step(kFrame);     // the starts
  EXPECT_FLOAT_EQ(c.w.slider->maxValue, 90);
  EXPECT_FALSE(c.w.timer->stop);
  c.w.Frames(120);
  EXPECT_FLOAT_EQ(c.w.timer->timeLeft, 90);
  EXPECT_FLOAT_EQ(c.w.slider->value, 90);

  c.w.engine.SetTimeScale(1);
  const float before = c.w.timer->timeLeft;
  c.w.Frames(1);
  const float dt = c.w.engine.deltaTime();
  EXPECT_NEAR(c.w.timer->timeLeft, before - dt, 1e-5);
  EXPECT_FLOAT_EQ(c.w.slider->value, c.w.timer->timeLeft);

  // At half speed 60 frames of 1/60 s take 0.5 s off the countdown.
  c.w.engine.SetTimeScale(0.5f);
  c.w.Frames(60);
  EXPECT_NEAR(c.w.timer->timeLeft, before - dt - 0.5f, 1e-3);
}

TEST(Countdown, ExpiresInTheFirstFrameBelowZeroNotAtZero) {
  Countdown c;
  c.w.Begin();
  c.w.Frames(1);
  const float dt = c.w.engine.deltaTime();
  // Frames have a fixed length, so the next one subtracts this same value and lands on exactly 0,
  // which must not count as expired. The frame after that goes to about -0.017.
  c.w.timer->timeLeft = dt;
  c.w.Frames(1);
  EXPECT_EQ(c.w.timer->timeLeft, 0.0f);
  EXPECT_FALSE(c.w.timer->stop);
  EXPECT_TRUE(c.w.outcomes.empty());

  c.w.Frames(1);
  EXPECT_LT(c.w.timer->timeLeft, 0);
  EXPECT_TRUE(c.w.timer->stop);
  EXPECT_TRUE(c.w.gm->gameOver);
  EXPECT_EQ(c.w.outcomes, std::vector<bool>{false});
  EXPECT_EQ(c.w.gm->lossCause, LossCause::TimeRanOut);
  EXPECT_FLOAT_EQ(c.w.slider->value, c.w.timer->timeLeft) << "slider set in the expiry frame";

  // Stopped afterwards, and the time left stays negative.
  const float left = c.w.timer->timeLeft;
  c.w.Frames(30);
  EXPECT_EQ(c.w.timer->timeLeft, left);
  EXPECT_EQ(c.w.outcomes.size(), 1u);
}

TEST(Countdown, ExpiryShowsOnTheSliderWithinItsBounds) {
  Countdown c;
  c.w.slider->minValue = 0;
  c.w.Begin();
  // One frame takes this to about -0.016, while the slider holds at its minimum of 0.
  c.w.timer->timeLeft = 0.001f;
  c.w.Frames(1);
  EXPECT_LT(c.w.timer->timeLeft, 0);
  EXPECT_FLOAT_EQ(c.w.slider->value, 0);
}

TEST(Countdown, AWinDoesNotStopIt) {
  Countdown c;
  c.w.Begin();
  c.w.gm->updateOnce = true;
  c.w.gm->UpdateObjective();
  // The only objective is done, so the win arrives half a second later.
  c.w.Seconds(0.6);
  ASSERT_EQ(c.w.outcomes, std::vector<bool>{true});
  EXPECT_FALSE(c.w.timer->stop);
  c.w.timer->timeLeft = 0.001f;
  c.w.Frames(1);
  EXPECT_TRUE(c.w.timer->stop);
  EXPECT_TRUE(c.w.gm->gameOver);
  EXPECT_EQ(c.w.outcomes, std::vector<bool>{true}) << "the later loss is ignored";
}

TEST(Countdown, StartTimerNowLetsAStoppedCountdownRun) {
  Countdown c;
  c.w.Begin();
  c.w.timer->stop = true;
  const float left = c.w.timer->timeLeft;
  c.w.Frames(5);
  EXPECT_EQ(c.w.timer->timeLeft, left);
  c.w.gm->StartTimerNow();
  c.w.Frames(5);
  EXPECT_LT(c.w.timer->timeLeft, left);
}

}  // namespace
}  // namespace missiontest

namespace missiontest {
namespace {

TEST(MissionTraceState, ReportsOnlyWhatChanged) {
  Countdown c(3);
  c.w.Begin();
  game::MissionTrace trace;
  auto first = trace.Changes();
  // Gives "-" for a key that was not reported, to keep it apart from a reported "null".
  auto find = [](const std::vector<game::MissionTrace::Entry>& v, const std::string& k) -> std::string {
    for (const auto& [key, value] : v)
      if (key == k) return value;
    return "-";
  };
  EXPECT_EQ(find(first, "level"), "0");
  EXPECT_EQ(find(first, "objective"), "\"Reach\"");
  EXPECT_EQ(find(first, "stage"), "\"Character\"");
  EXPECT_EQ(find(first, "timeLeft"), "3");
  EXPECT_EQ(find(first, "outcome"), "null");
  c.w.Frames(1);
  EXPECT_TRUE(trace.Changes().empty()) << "within the same second nothing changed";
  // Runs past the 3 s mission time, so the loss falls between the two reports.
  c.w.Seconds(3.1);
  auto late = trace.Changes();
  EXPECT_EQ(find(late, "stop"), "true");
  EXPECT_EQ(find(late, "outcome"), "\"lose\"");
  EXPECT_EQ(find(late, "level"), "-");
}

}  // namespace
}  // namespace missiontest
