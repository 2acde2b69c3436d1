// Landing the plane on a spot: the plane is handed to gravity and levelled at
// once, the spot lands it only once, and four seconds later the objective and
// the stage move on; on the last level the plane stays in view one second more.
#include <gtest/gtest.h>

#include "AircraftFixtures.h"
#include "platform/physics/Collider.h"
#include "vehicles/PlaneLandingSpot.h"

namespace aircrafttest {

namespace {

struct LandingWorld : PlaneWorld {
  LandingWorld(int levelCount, int level, bool nextStage, int objectives = 3)
      : PlaneWorld(levelCount, level, 100, objectives) {
    if (nextStage) AddStage(level, Kind::OnFoot, {5, 0, 0});
    GameObject& s = engine.CreateObject("LandingSpot");
    s.transform().SetPosition({0, 500, 60});
    BoxCollider& box = s.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {20, 6, 20};
    spot = &s.AddComponent<PlaneLandingSpot>();
    spotObject = &s;
  }

  // Flies the plane into the spot and lets the contact register.
  void Land() {
    Begin();
    gm->forwardInput = 1;
    bodyMesh->SetLocalEulerAngles({0, 0, 20});
    plane->transform().SetPosition({0, 500, 60});
    Step(2);
  }

  PlaneLandingSpot* spot = nullptr;
  GameObject* spotObject = nullptr;
};

}  // namespace

TEST(PlaneLanding, StartsAtOnceAndOnlyOnce) {
  LandingWorld w(1, 0, true);
  w.Land();
  EXPECT_FALSE(w.spot->armed());
  EXPECT_FALSE(w.spotObject->activeSelf());
  EXPECT_FALSE(w.controller->enabled());
  EXPECT_TRUE(w.body->useGravity);
  EXPECT_EQ(w.bodyMesh->localRotation(), Quaternion::identity()) << "body mesh levelled";
  EXPECT_TRUE(w.spot->IsInvoking("UpdateObj"));

  // A second entry (the spot is dark by now, but a call still arrives).
  w.spot->CancelInvoke("UpdateObj");
  w.spot->OnTriggerEnter(w.plane->GetComponent<BoxCollider>().Checked());
  EXPECT_FALSE(w.spot->IsInvoking("UpdateObj"));
}

TEST(PlaneLanding, IgnoresUntaggedColliders) {
  LandingWorld w(1, 0, true);
  w.plane->SetTag("Untagged");
  w.Land();
  EXPECT_TRUE(w.spot->armed());
  EXPECT_TRUE(w.controller->enabled());
}

TEST(PlaneLanding, StageChangesFourSecondsLater) {
  struct Case {
    const char* name;
    int levels, level;
    bool nextStage;
    bool planeShownAfterChange;
  };
  const Case cases[] = {
      {"elsewhere the plane goes with the stage change", 1, 0, true, false},
      {"level 9 keeps the plane one more second", 10, 9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LandingWorld w(c.levels, c.level, c.nextStage);
    GameObject* first = w.ObjectivesOf(c.level).Objectives[0].get();
    w.Land();
    w.Seconds(3.8);
    EXPECT_TRUE(w.plane->activeSelf());
    EXPECT_EQ(w.gm->activePlayerCount, 0);
    EXPECT_EQ(w.gm->objCount, 0);
    w.Seconds(0.3);
    EXPECT_EQ(w.plane->activeSelf(), c.planeShownAfterChange);
    EXPECT_EQ(w.gm->activePlayerCount, 1);
    EXPECT_EQ(w.gm->objCount, 1) << "the landing objective completed once";
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(w.gm->levelObj[0]) << "the completed entry is cleared";
    EXPECT_TRUE(w.gm->levelObj[1]->activeSelf());
    if (c.nextStage) EXPECT_EQ(w.gm->activePlayer.get(), w.character);
    else EXPECT_TRUE(Log::Contains("No Player"));
    w.Seconds(1.0);
    EXPECT_FALSE(w.plane->activeSelf());
    w.Seconds(5.0);
    EXPECT_EQ(w.gm->objCount, 1) << "nothing completes twice";
    EXPECT_TRUE(w.outcomes.empty());
  }
}

TEST(PlaneLanding, LastObjectiveLandingWinsOnce) {
  LandingWorld w(1, 0, true, 1);
  w.Land();
  w.Seconds(4.1);
  EXPECT_EQ(w.gm->objCount, 1);
  w.Seconds(1.0);
  ASSERT_EQ(w.outcomes.size(), 1u);
  EXPECT_TRUE(w.outcomes[0]);
}

}  // namespace aircrafttest
