// The character's gun, missiles, aim mode and death as a player meets them:
// sound and shake slots while the trigger is held, missile spacing, the aim
// toggle's cameras and widgets, the stored gun level, and the one-time death.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"

namespace combattest {
namespace {

// Times (relative to the press) of every shot sound while held for `hold` s.
std::vector<double> SoundTimes(CombatWorld& w, double hold) {
  // Watches the play counter after each frame instead of listening for events, so several plays
  // within one frame would count as one. A time is taken after its step, so a sound on the first
  // held frame is recorded at about one frame, not at 0.
  std::vector<double> times;
  const double start = w.engine.time();
  VirtualInput::SetButtonDown("FireBullets");
  // Read after the press but before any step, so a sound started by the first held frame already
  // counts as a change.
  std::uint64_t serial = w.gunAudio->playSerial();
  // The small margin stops rounding in the summed frame times from adding one more frame at the
  // end of the hold.
  while (w.engine.time() - start < hold - 1e-6) {
    w.Step();
    if (w.gunAudio->playSerial() != serial) {
      serial = w.gunAudio->playSerial();
      times.push_back(w.engine.time() - start);
    }
  }
  VirtualInput::SetButtonUp("FireBullets");
  // One frame with the button up lets the player see the release before the caller goes on.
  w.Step();
  return times;
}

// Only the number of expected times and the gaps between them are compared. The times themselves
// may drift, because each slot can open up to a frame late.
struct SoundCase {
  float fireRateSound;
  double hold;
  std::vector<double> expected;  // seconds after the first frame held
};

// A rate of 0.2 gives slots of 0.4 s, so a hold of 1.0 s contains sounds at about 0, 0.4 and 0.8,
// and the next one at 1.2 falls outside.
TEST(PlayerGun, ShotSoundsComeInSlotsOfTwiceTheRate) {
  const SoundCase cases[] = {
      {0.2f, 1.0, {0.0, 0.4, 0.8}},
      {0.1f, 1.0, {0.0, 0.2, 0.4, 0.6, 0.8}},
      {0.5f, 2.5, {0.0, 1.0, 2.0}},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.fireRateSound);
    CombatWorld w;
    w.player->fireRateSound = c.fireRateSound;
    w.RunFor(1.0);  // game time well past the first mark + rate
    const auto times = SoundTimes(w, c.hold);
    // Must stop the test on a mismatch, since the code below indexes both lists by the same
    // position.
    ASSERT_EQ(times.size(), c.expected.size());
    const double first = times[0];
    EXPECT_LE(first, kFrame + 1e-6) << "the first frame held plays at once";
    // Each slot opens on the first frame past twice the rate after the last.
    for (size_t i = 1; i < times.size(); ++i) {
      // Gaps are measured from the previous sound, not from the press, so late frames do not add
      // up. For a slot of 0.4 the gap must lie between 0.4 and 0.4 plus one frame, give or take
      // 1e-4.
      const double gap = times[i] - times[i - 1];
      const double slot = c.expected[i] - c.expected[i - 1];
      EXPECT_GT(gap, slot - 1e-4) << i;
      EXPECT_LE(gap, slot + kFrame + 1e-4) << i;
    }
  }
}

TEST(PlayerGun, SoundsShakeTheCameraAndBulletsFlowAtTheFireRate) {
  CombatWorld w;
  w.RunFor(1.0);
  VirtualInput::SetButtonDown("FireBullets");
  w.Step();
  EXPECT_TRUE(w.player->groundShooting);
  EXPECT_TRUE(w.anim->GetBool("Shoot"));
  EXPECT_TRUE(w.gun->isPlaying());
  EXPECT_FLOAT_EQ(w.shake->shakeAmount, 0.01f);
  EXPECT_FLOAT_EQ(w.gun->emissionRate, 5.0f);
  w.RunFor(1.0);
  // Five particles per second over one more second makes about five. One either way allows for
  // where in the emission interval the run begins and ends.
  EXPECT_GE(w.gun->particleCount(), 4);
  EXPECT_LE(w.gun->particleCount(), 6);
}

// The second press comes a little over 0.2 s after the first. The test therefore relies on the
// default fireRateSound giving a slot longer than that.
TEST(PlayerGun, ASecondPressInsideTheSlotPlaysNoSoundAtOnce) {
  CombatWorld w;
  w.RunFor(1.0);
  VirtualInput::SetButtonDown("FireBullets");
  w.Step();
  const auto afterFirst = w.gunAudio->playSerial();
  VirtualInput::SetButtonUp("FireBullets");
  w.RunFor(0.2);
  VirtualInput::SetButtonDown("FireBullets");
  w.Step();
  EXPECT_EQ(w.gunAudio->playSerial(), afterFirst);
}

TEST(PlayerGun, ReleasingStopsTheGunAndResetsTheSpawnChild) {
  CombatWorld w;
  w.RunFor(0.5);
  VirtualInput::SetButtonDown("FireBullets");
  w.Step(3);
  // Moved off zero by hand, so that the zero position found after the release can only come from
  // the reset.
  w.spawnChild->transform().SetLocalPosition({0.2f, 0.1f, 0.5f});
  VirtualInput::SetButtonUp("FireBullets");
  w.Step();
  EXPECT_FALSE(w.player->groundShooting);
  EXPECT_FALSE(w.anim->GetBool("Shoot"));
  EXPECT_FALSE(w.gun->isPlaying());
  EXPECT_EQ(w.spawnChild->transform().localPosition(), Vector3::zero());
}

// The press times count from the first press, while spawned also has an entry for that first press
// and is thus one longer than pressesAfter.
struct MissileCase {
  double firstPressAt;            // game time of the first press
  std::vector<double> pressesAfter;  // seconds after the first press
  std::vector<int> spawned;       // missiles spawned by each press (first included)
};

// The rows bracket the wait at about 4 s: 3.9 is refused, 4.1 and 4.2 are accepted. In the second
// row 4.2 succeeds only 0.3 s after a refused press, so a refusal must not restart the wait.
TEST(PlayerMissiles, MissilesNeedTwiceTheRateBetweenThem) {
  const MissileCase cases[] = {
      {3.0, {3.0, 4.1}, {1, 0, 1}},
      {3.0, {1.0, 3.9, 4.2}, {1, 0, 0, 1}},
      {1.5, {1.0}, {0, 1}},  // the first one needs game time > missileRate
  };
  for (const MissileCase& c : cases) {
    SCOPED_TRACE(c.firstPressAt);
    CombatWorld w;
    w.RunFor(c.firstPressAt);
    // The first press is put in front as offset 0, which lines the times up with the entries of
    // spawned.
    std::vector<double> at{0.0};
    at.insert(at.end(), c.pressesAfter.begin(), c.pressesAfter.end());
    const double start = w.engine.time();
    for (size_t i = 0; i < at.size(); ++i) {
      // Waits for an absolute moment rather than a gap, because every press and release below
      // already uses up two frames.
      w.RunFor(start + at[i] - w.engine.time());
      VirtualInput::SetButtonDown("FireMissile");
      w.Step();
      EXPECT_EQ(w.SpawnedThisFrame("Missile"), c.spawned[i]) << "press " << i;
      // The release gets its own frame so that the next press is a new one and not a button still
      // held.
      VirtualInput::SetButtonUp("FireMissile");
      w.Step();
    }
  }
}

TEST(PlayerMissiles, AMissileLeavesFromTheSpawnPointWithAShake) {
  CombatWorld w;
  w.RunFor(2.5);
  VirtualInput::SetButtonDown("FireMissile");
  w.Step();
  auto missiles = w.engine.FindObjectsOfType<MissileMover>();
  ASSERT_EQ(missiles.size(), 1u);
  EXPECT_FLOAT_EQ(w.shake->shakeAmount, 0.05f);
  const Vector3 launched = missiles[0]->transform().position();
  // The tolerance leaves room for the missile to have moved already within its launch frame.
  EXPECT_LT((launched - w.spawnPoint->transform().position()).magnitude(), 0.5f);
  w.Step(10);
  EXPECT_GT(missiles[0]->transform().position().z, launched.z + 1) << "flies along the spawn point's forward";
}

// Level 2 gives the same 7 as the absent, 0 and 9 rows, so only the rows for 1, 3 and 8 show that
// a stored level is really applied.
TEST(PlayerGunLevel, StoredGunLevelSetsTheGunDamage) {
  const struct {
    int gunLevel;  // -1: absent
    float damage;
  } cases[] = {{-1, 7}, {0, 7}, {1, 5}, {2, 7}, {3, 8}, {8, 6}, {9, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gunLevel);
    CombatWorld w;
    // Written before the first step, so the value is in the store when the player starts. For -1
    // the key stays unset, which is a different case from a stored 0.
    if (c.gunLevel >= 0) w.store->SetInt("gunLevel", c.gunLevel);
    w.Step();
    EXPECT_FLOAT_EQ(w.gunDamage->damage, c.damage);
  }
}

// The missile button needs a stored value of exactly 1. The row with 2 would fail if the check
// were for any value above zero.
TEST(PlayerAimMode, EnteringSwitchesCamerasAndShowsTheAimWidgets) {
  const struct {
    int bazooka;
    bool missileShown;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bazooka);
    CombatWorld w;
    w.store->SetInt("BazookaUpgraded", c.bazooka);
    w.Step();
    w.PressAimToggle();
    EXPECT_TRUE(w.player->shootingMode);
    EXPECT_FALSE(w.userControl->takeHorizontalInput);
    EXPECT_FALSE(w.follow->enabled());
    EXPECT_TRUE(w.mouseLook->enabled());
    EXPECT_LT((w.camObject->transform().position() - w.anchor->transform().position()).magnitude(), 1e-4f);
    EXPECT_TRUE(w.anim->GetBool("Aim"));
    EXPECT_TRUE(w.touchPanel->activeSelf());
    EXPECT_TRUE(w.crossHair->activeSelf());
    EXPECT_TRUE(w.fireButton->activeSelf());
    EXPECT_TRUE(w.gunMesh->activeSelf());
    EXPECT_EQ(w.modeImage->activeSprite(), "crosshair");
    EXPECT_EQ(w.missileButton->activeSelf(), c.missileShown);
  }
}

TEST(PlayerAimMode, LeavingRestoresFreeModeAndReleasesAHeldFireButton) {
  CombatWorld w;
  w.store->SetInt("BazookaUpgraded", 1);
  w.RunFor(1.0);
  w.PressAimToggle();
  w.Step();
  // Pressed through the widget itself, as a finger would. Leaving aim mode hides the button while
  // it is held and no pointer-up is sent here, so the release has to come from leaving the mode.
  w.fireButton->GetComponent<TouchButton>()->OnPointerDown({});
  w.Step(2);
  ASSERT_TRUE(w.player->groundShooting);
  // The bend and the crosshair are moved away from their rest values, otherwise the resets checked
  // below would pass without doing anything.
  w.dummyUpper->transform().SetLocalEulerAngles({20, 0, 0});
  w.crossRect->SetAnchoredPosition({40, 30});

  w.PressAimToggle();
  EXPECT_FALSE(w.player->shootingMode);
  EXPECT_TRUE(w.userControl->takeHorizontalInput);
  EXPECT_TRUE(w.follow->enabled());
  EXPECT_FALSE(w.mouseLook->enabled());
  EXPECT_FALSE(w.anim->GetBool("Aim"));
  for (GameObject* hidden : {w.touchPanel, w.crossHair, w.fireButton, w.missileButton, w.gunMesh})
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
  EXPECT_EQ(w.modeImage->activeSprite(), "circle");
  EXPECT_EQ(w.crossRect->anchoredPosition, Vector2(0, 0));
  EXPECT_LT(Quaternion::Angle(w.dummyUpper->transform().localRotation(), Quaternion::identity()), 1e-3f);

  // The widgets are checked right after the toggle, but the player needs further frames to notice
  // the released button and stop the gun.
  w.Step(2);
  EXPECT_FALSE(VirtualInput::GetButton("FireBullets"));
  EXPECT_FALSE(w.player->groundShooting);
  EXPECT_FALSE(w.gun->isPlaying());
}

// The body takes only the camera's yaw of 35, while the pitch of -20, read back as 340, goes to
// the dummy's x and to the upper body's local z.
TEST(PlayerAimMode, BodyFacesTheCameraAndTheUpperBodyBendsWithItsPitch) {
  CombatWorld w;
  w.Step();
  w.PressAimToggle();
  w.camObject->transform().SetEulerAngles({-20, 35, 0});
  w.mouseLook->SetEnabled(false);  // hold the camera where the test put it
  w.Step();
  EXPECT_NEAR(w.character->transform().eulerAngles().y, 35, 0.5f);
  EXPECT_NEAR(w.dummyUpper->transform().eulerAngles().x, 340, 0.5f);
  const Vector3 bend = w.upperBody->transform().localEulerAngles();
  EXPECT_NEAR(bend.y, 10, 0.5f);
  // DeltaAngle compares around the circle, so -20 and 340 count as the same bend.
  EXPECT_NEAR(Mathf::DeltaAngle(bend.z, 340), 0, 0.5f);
}

TEST(PlayerFootsteps, WalkingClipEventsPlayTheStepClips) {
  CombatWorld w;
  w.userControl->m_Cam.Reset();
  VirtualInput::SetAxis("Vertical", 1);
  w.RunFor(2.0);
  bool sawLeft = false, sawRight = false;
  // The limit of 120 frames makes a missing clip event end in a failed check instead of an endless
  // loop.
  for (int i = 0; i < 120 && !(sawLeft && sawRight); ++i) {
    w.Step();
    for (const auto& s : w.voice->oneShots()) {
      sawLeft |= s.clip == w.player->leftFootStep;
      sawRight |= s.clip == w.player->rightFootStep;
    }
  }
  EXPECT_TRUE(sawLeft);
  EXPECT_TRUE(sawRight);
}

// Each row: health before, the hits; death must run once, at the first hit
// that reaches 0, and the mission is lost 3 s after it.
TEST(PlayerDeath, DeathRunsOnceAndLosesTheMissionThreeSecondsLater) {
  // The fatal hit stops health at 0, but later hits subtract freely: 20 with hits of 20, 5 and 5
  // goes 0, -5, -10, while 20 with 25 and 30 goes 0, -30.
  const struct {
    float health;
    std::vector<float> hits;
    size_t fatalHit;
    float healthAfter;
  } cases[] = {
      {20, {25}, 0, 0},
      {20, {10, 15}, 1, 0},
      {20, {25, 30}, 0, -30},
      {20, {20, 5, 5}, 0, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hits.size());
    CombatWorld w;
    w.player->playerHealth = c.health;
    w.Step();
    float deathTime = -1;
    for (size_t i = 0; i < c.hits.size(); ++i) {
      w.player->ReducePlayerHealth(c.hits[i]);
      if (i == c.fatalHit) deathTime = Time::time();
      // The flag works the other way round from how it reads: it is true while the character lives
      // and turns false at the fatal hit.
      EXPECT_EQ(w.player->deadOnce, i < c.fatalHit) << i;
      w.RunFor(0.5);
    }
    EXPECT_FLOAT_EQ(w.player->playerHealth, c.healthAfter);
    EXPECT_TRUE(w.gm->gameOver);
    EXPECT_FALSE(w.player->enabled());
    EXPECT_FALSE(w.motor->enabled());
    EXPECT_FALSE(w.userControl->enabled());
    EXPECT_TRUE(w.anim->currentState() == "Dead" || w.anim->nextState() == "Dead");
    // The slider shows 0 even in the rows where the health itself has gone below zero.
    EXPECT_FLOAT_EQ(w.healthSlider->value, 0);
    // Runs long enough to expose a second loss. Hits 0.5 s and 1.0 s after the death would report
    // at 3.5 s and 4.0 s if they started a timer of their own, and both would be in the list by
    // now.
    w.RunFor(4.0);
    ASSERT_EQ(w.outcomes.size(), 1u);
    EXPECT_FALSE(w.outcomes[0]);
    // The loss is reported on a frame, not at the exact moment, so it may be off by up to one and
    // a half frames.
    EXPECT_NEAR(w.outcomeTimes[0] - deathTime, 3.0f, 1.5f * kFrame);
    EXPECT_EQ(w.gm->lossCause, LossCause::Killed);
  }
}

TEST(PlayerDeath, DeathHidesTheShootingControls) {
  CombatWorld w;
  w.Step();
  w.PressAimToggle();
  w.Step();
  ASSERT_TRUE(w.fireButton->activeSelf());
  // No step follows the hit, so the controls must be hidden within the call itself and not by a
  // later frame.
  w.player->ReducePlayerHealth(500);
  EXPECT_FALSE(w.fireButton->activeSelf());
  EXPECT_FALSE(w.missileButton->activeSelf());
}

}  // namespace
}  // namespace combattest
