// Boarding and leaving a car through EnterLeaveCar, on the mission world:
// which colliders show the get-in button, what one press moves on, where the
// character stands after getting out, and boarding again.
#include <gtest/gtest.h>

#include "vehicles/BoardingWorld.h"

namespace {

using namespace vehicletest;

struct CarLevel : BoardingWorld {
  CarLevel() {
    car = &AddVehicle(Kind::Car, {20, 0, 5});
    car->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    point = &AddPoint<EnterLeaveCar>("CarPoint", {20, 0, 5});
    Begin();
  }
  GameObject* car = nullptr;
  EnterLeaveCar* point = nullptr;
};

TEST(EnterLeaveCar, OnlyPlayerTaggedCollidersShowAndHideTheGetInButton) {
  struct Case {
    const char* tag;
    bool shows;
  };
  for (const Case c : {Case{"Player", true}, Case{"Untagged", false}, Case{"player", false}, Case{"Enemy", false}}) {
    SCOPED_TRACE(c.tag);
    CarLevel w;
    GameObject& probe = w.AddProbe(c.tag);
    w.MoveTo(probe, {20, 0, 5});
    EXPECT_EQ(w.getIn->activeSelf(), c.shows);
    // Leaving: a stranger leaves a shown button alone, a player hides it.
    w.getIn->SetActive(true);
    w.MoveTo(probe, {100, 0, 0});
    EXPECT_EQ(w.getIn->activeSelf(), !c.shows);
  }
}

TEST(EnterLeaveCar, BoardingMovesOneStageAndOneObjectiveOn) {
  CarLevel w;
  GameObject& probe = w.AddProbe("Player");
  w.MoveTo(probe, {20, 0, 5});
  ASSERT_TRUE(w.getIn->activeSelf());
  ASSERT_EQ(w.gm->activePlayer.get(), w.character);

  VirtualInput::SetButtonDown("GetInVehicle");
  w.engine.Step(kFrame);
  EXPECT_FALSE(w.character->activeSelf());
  EXPECT_EQ(w.gm->activePlayer.get(), w.car);
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_TRUE(w.gm->levelObj[1]->activeSelf());
  EXPECT_FALSE(w.point->GetComponent<MiniMapMarker>()->visible);
  EXPECT_TRUE(w.point->isInside());
  // Same frame: inside a car, so get-out shows and get-in hides.
  EXPECT_TRUE(w.getOut->activeSelf());
  EXPECT_FALSE(w.getIn->activeSelf());
  EXPECT_TRUE(w.carCam->enabled());
  EXPECT_EQ(w.carCam->car.get(), &w.car->transform());
  VirtualInput::SetButtonUp("GetInVehicle");
  w.Frames(5);
  EXPECT_EQ(w.gm->activePlayerCount, 1) << "a held button boards once";
  EXPECT_EQ(w.gm->objCount, 1);

  // A boarded car's volume no longer offers the button; leaving it still hides.
  w.MoveTo(probe, {100, 0, 0});
  w.getIn->SetActive(false);
  w.MoveTo(probe, {20, 0, 5});
  EXPECT_FALSE(w.getIn->activeSelf());
}

TEST(EnterLeaveCar, LeavingPutsTheCharacterAtTheExitPointAndKeepsTheStage) {
  CarLevel w;
  w.Tap("GetInVehicle");
  const Quaternion turned = w.character->transform().rotation();
  const Vector3 carAt = w.car->transform().position();
  const Vector3 exitAt = w.car->transform().GetChild(0).position();

  VirtualInput::SetButtonDown("GetOutVehicle");
  w.engine.Step(kFrame);
  EXPECT_LT(Vector3::Distance(w.character->transform().position(), exitAt), 1e-4f);
  EXPECT_LT(Quaternion::Angle(w.character->transform().rotation(), turned), 0.01f);
  EXPECT_NEAR(w.character->transform().eulerAngles().y, 30.0f, 0.01f);
  EXPECT_TRUE(w.character->activeSelf());
  EXPECT_EQ(w.gm->activePlayer.get(), w.character);
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_TRUE(w.car->activeSelf());
  EXPECT_EQ(w.car->transform().position(), carAt);
  EXPECT_FALSE(w.getOut->activeSelf());
  EXPECT_FALSE(w.point->isInside());
  EXPECT_TRUE(w.smooth->enabled());
  EXPECT_FALSE(w.carCam->enabled());
  EXPECT_FALSE(w.groups[2]->activeSelf()) << "car controls hidden";
  EXPECT_TRUE(w.common->activeSelf());
  VirtualInput::SetButtonUp("GetOutVehicle");
  w.engine.Step(kFrame);
}

TEST(EnterLeaveCar, AfterLeavingTheVolumeOffersNothingAndStillHidesOnExit) {
  CarLevel w;
  GameObject& probe = w.AddProbe("Player");
  w.MoveTo(probe, {20, 0, 5});
  w.Tap("GetInVehicle");
  w.Tap("GetOutVehicle");
  ASSERT_FALSE(w.point->isInside());
  ASSERT_FALSE(w.point->canShowGetIn());
  w.MoveTo(probe, {100, 0, 0});
  w.MoveTo(probe, {20, 0, 5});
  EXPECT_FALSE(w.getIn->activeSelf()) << "a car boarded once offers no get-in";
  w.getIn->SetActive(true);  // shown by some other boarding point
  w.MoveTo(probe, {100, 0, 0});
  EXPECT_FALSE(w.getIn->activeSelf()) << "leaving the volume hides it all the same";
}

TEST(EnterLeaveCar, AnyLaterPressBoardsAgainAndMovesTheMissionOn) {
  CarLevel w;
  w.Tap("GetInVehicle");
  w.Tap("GetOutVehicle");
  Log::Clear();
  w.Tap("GetInVehicle");  // not standing in the volume, button hidden
  EXPECT_EQ(w.gm->activePlayerCount, 2);
  EXPECT_EQ(w.gm->objCount, 2);
  EXPECT_TRUE(Log::Contains("No Player")) << "the level has no third stage";
  EXPECT_FALSE(w.character->activeSelf());
  EXPECT_TRUE(w.point->isInside());
}

TEST(EnterLeaveCar, EveryActivePointActsOnOnePress) {
  for (int points : {1, 2}) {
    SCOPED_TRACE(points);
    BoardingWorld w;
    w.AddVehicle(Kind::Car, {20, 0, 5});
    w.AddVehicle(Kind::Car, {40, 0, 5});
    for (int i = 0; i < points; ++i) w.AddPoint<EnterLeaveCar>("Point" + std::to_string(i), {20.0f * i, 0, 5});
    w.Begin();
    w.Tap("GetInVehicle");
    EXPECT_EQ(w.gm->activePlayerCount, points);
    EXPECT_EQ(w.gm->objCount, points);
  }
}

TEST(EnterLeaveCar, GetOutWithNoCarToLeaveMovesNobody) {
  CarLevel w;
  w.Frames(2);
  GameObject& child = w.engine.CreateObject("Hips", &w.character->transform());
  child.transform().SetLocalPosition({0, 1, 0});
  const Vector3 at = w.character->transform().position();
  VirtualInput::SetButtonDown("GetOutVehicle");
  w.engine.Step(kFrame);
  EXPECT_LT(std::fabs(w.character->transform().position().y - at.y), 0.5f);
  EXPECT_EQ(w.gm->activePlayer.get(), w.character);
  EXPECT_FALSE(w.getOut->activeSelf());
}

}  // namespace
