// Boarding and leaving a car through EnterLeaveCar, on the mission world:
// which colliders show the get-in button, what one press moves on (only from
// inside the volume), where the character stands after getting out, and
// boarding the same car again.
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
  w.WalkTo({20, 0, 5});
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
  GameObject& probe = w.AddProbe("Player");
  w.MoveTo(probe, {20, 0, 5});
  w.MoveTo(probe, {100, 0, 0});
  w.getIn->SetActive(false);
  w.MoveTo(probe, {20, 0, 5});
  EXPECT_FALSE(w.getIn->activeSelf());
}

TEST(EnterLeaveCar, LeavingPutsTheCharacterAtTheExitPointAndKeepsTheStage) {
  CarLevel w;
  w.WalkTo({20, 0, 5});
  w.character->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  w.Tap("GetInVehicle");
  ASSERT_EQ(w.gm->activePlayer.get(), w.car);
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

// A press counts only from the on-foot player standing in the volume with
// the button up: not from afar (another point showing the shared button),
// not from a probe standing in for the player, not from the driver's seat.
TEST(EnterLeaveCar, APressFromAnywhereButTheVolumeBoardsNothing) {
  struct Case {
    const char* where;
    void (*arrange)(CarLevel&);
    bool boards;
  };
  const Case cases[] = {
      {"in the volume", [](CarLevel& w) { w.WalkTo({20, 0, 5}); }, true},
      {"11 m away, button shown elsewhere", [](CarLevel& w) {
         w.WalkTo({9, 0, 5});
         w.getIn->SetActive(true);
       }, false},
      {"a tagged probe in the volume, the player away", [](CarLevel& w) {
         w.WalkTo({9, 0, 5});
         w.MoveTo(w.AddProbe("Player"), {20, 0, 5});
       }, false},
      {"in the volume with the button hidden", [](CarLevel& w) {
         w.WalkTo({20, 0, 5});
         w.getIn->SetActive(false);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CarLevel w;
    w.Frames(2);
    c.arrange(w);
    w.Tap("GetInVehicle");
    EXPECT_EQ(w.gm->activePlayer.get(), c.boards ? w.car : w.character);
    EXPECT_EQ(w.gm->activePlayerCount, c.boards ? 1 : 0);
    EXPECT_EQ(w.gm->objCount, c.boards ? 1 : 0);
    EXPECT_EQ(w.character->activeSelf(), !c.boards);
  }
  // From the driver's seat a second press moves nothing on and logs nothing.
  CarLevel w;
  w.WalkTo({20, 0, 5});
  w.Tap("GetInVehicle");
  Log::Clear();
  w.getIn->SetActive(true);
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayer.get(), w.car);
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_FALSE(Log::Contains("No Player"));
}

// Out again, the volume comes along to where the car was left, its button
// shows, and a press returns to the same car: the stage index and the chain
// stay where the first boarding put them.
TEST(EnterLeaveCar, AfterLeavingTheSameCarIsBoardedAgainFromItsVolume) {
  CarLevel w;
  w.WalkTo({20, 0, 5});
  w.Tap("GetInVehicle");
  w.car->transform().SetPosition({60, 0, 30});  // driven away
  w.Tap("GetOutVehicle");
  w.Frames(2);
  ASSERT_EQ(w.gm->activePlayer.get(), w.character);
  EXPECT_TRUE(w.getIn->activeSelf()) << "standing at the car's door again";
  w.WalkTo({100, 0, 0});
  EXPECT_FALSE(w.getIn->activeSelf());
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayer.get(), w.character) << "not from afar";
  w.WalkTo(w.car->transform().GetChild(0).position());
  ASSERT_TRUE(w.getIn->activeSelf());
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayer.get(), w.car);
  EXPECT_LT(Vector3::Distance(w.car->transform().position(), {60, 0, 30}), 1e-3f) << "where it was left";
  EXPECT_TRUE(w.carCam->enabled());
  EXPECT_TRUE(w.groups[2]->activeSelf());
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_TRUE(w.getOut->activeSelf());
}

// Only the point whose volume the player stands in acts on the press.
TEST(EnterLeaveCar, OnlyThePointThePlayerStandsAtActs) {
  BoardingWorld w;
  w.AddVehicle(Kind::Car, {20, 0, 5});
  GameObject& second = w.AddVehicle(Kind::Car, {40, 0, 5});
  w.AddPoint<EnterLeaveCar>("Point0", {0, 0, 30});
  EnterLeaveCar& near = w.AddPoint<EnterLeaveCar>("Point1", {40, 0, 5});
  w.Begin();
  w.WalkTo({40, 0, 5});
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_TRUE(near.isInside());
  EXPECT_NE(w.gm->activePlayer.get(), &second) << "the stage list, not the point, names the vehicle";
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
