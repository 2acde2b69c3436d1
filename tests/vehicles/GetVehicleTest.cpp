// Board-only vehicle points: the last level's repair gate, the button rules
// while a car is the stage, and what one press from the volume moves on.
#include <gtest/gtest.h>

#include "vehicles/BoardingWorld.h"

namespace {

using namespace vehicletest;

// Of the four cases, only the last level with the plane not yet repaired opens the dialog in place
// of the get-in button. A repaired plane on that level boards like any other.
TEST(GetVehicle, RepairGateOnlyOnTheLastLevel) {
  struct Case {
    int level;
    bool repaired;
    bool shows;
    bool dialog;
  };
  for (const Case c : {Case{0, false, true, false}, Case{4, false, true, false}, Case{9, false, false, true},
                       Case{9, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " repaired " << c.repaired);
    // Levels count from 0, so with ten of them index 9 is the last.
    BoardingWorld w(10, c.level);
    w.AddVehicle(Kind::Plane, {20, 0, 0});
    w.AddPoint<GetVehicle>("PlanePoint", {20, 0, 0});
    w.Begin();
    // Set before the probe moves in, because the gate is decided on entry to the volume.
    w.hub->GetComponent<UIManager1>()->repaired = c.repaired;
    // A tagged probe is enough here: the test looks at the button and dialog, and nobody boards.
    GameObject& probe = w.AddProbe("Player");
    w.MoveTo(probe, {20, 0, 0});
    EXPECT_EQ(w.getIn->activeSelf(), c.shows);
    EXPECT_EQ(w.repairDialog->activeSelf(), c.dialog);
  }
}

TEST(GetVehicle, RepairWhileStandingInTheVolumeNeedsANewEntry) {
  BoardingWorld w(10, 9);
  w.AddVehicle(Kind::Plane, {20, 0, 0});
  w.AddPoint<GetVehicle>("PlanePoint", {20, 0, 0});
  w.Begin();
  GameObject& probe = w.AddProbe("Player");
  w.MoveTo(probe, {20, 0, 0});
  ASSERT_FALSE(w.getIn->activeSelf());
  w.hub->GetComponent<UIManager1>()->repaired = true;
  // Ten frames inside the volume must not bring the button up, since the repair is not looked at
  // again until the next entry.
  w.Frames(10);
  EXPECT_FALSE(w.getIn->activeSelf());
  w.MoveTo(probe, {100, 0, 0});
  w.MoveTo(probe, {20, 0, 0});
  EXPECT_TRUE(w.getIn->activeSelf());
}

TEST(GetVehicle, BoardingMovesOneStageAndOneObjectiveOn) {
  BoardingWorld w;
  GameObject& tank = w.AddVehicle(Kind::Other, {20, 0, 0});
  GetVehicle& point = w.AddPoint<GetVehicle>("TankPoint", {20, 0, 0});
  w.Begin();
  // The character is still at the origin, 20 from a volume that reaches 2 to each side, so this
  // press must do nothing.
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayer.get(), w.character) << "not from outside the volume";
  w.WalkTo({20, 0, 0});
  w.Tap("GetInVehicle");
  EXPECT_EQ(w.gm->activePlayer.get(), &tank);
  EXPECT_TRUE(tank.activeSelf());
  EXPECT_FALSE(w.character->activeSelf());
  EXPECT_EQ(w.gm->activePlayerCount, 1);
  EXPECT_EQ(w.gm->objCount, 1);
  EXPECT_FALSE(point.GetComponent<MiniMapMarker>()->visible);
  EXPECT_TRUE(point.isInside());
  // Boarded through: the button stays down whatever the volume says.
  w.getIn->SetActive(true);
  w.engine.Step(kFrame);
  EXPECT_FALSE(w.getIn->activeSelf());
}

// While a car is the stage, points nobody has boarded show their button. The point just used must
// not do so, even in the frame of the press.
TEST(GetVehicle, NewCarStageEndsThePressFrameWithTheButtonHidden) {
  BoardingWorld w;
  w.AddVehicle(Kind::Car, {20, 0, 0});
  w.AddPoint<GetVehicle>("CarPoint", {20, 0, 0});
  w.Begin();
  w.WalkTo({20, 0, 0});
  VirtualInput::SetButtonDown("GetInVehicle");
  w.engine.Step(kFrame);
  ASSERT_TRUE(w.gm->activePlayer->GetComponent<CarController>());
  EXPECT_FALSE(w.getIn->activeSelf());
}

TEST(GetVehicle, WhileACarIsTheStageAnUnboardedPointShowsItsButtonEveryFrame) {
  BoardingWorld w;
  w.AddVehicle(Kind::Car, {20, 0, 0});
  w.AddVehicle(Kind::Other, {60, 0, 0});
  w.AddPoint<EnterLeaveCar>("CarPoint", {20, 0, 0});
  GetVehicle& tankPoint = w.AddPoint<GetVehicle>("TankPoint", {60, 0, 0});
  // Points from AddPoint share one get-in button. The tank point gets its own, so the car point
  // cannot change what is checked here.
  GameObject& tankButton = w.engine.CreateObject("TankGetIn");
  tankButton.SetActive(false);
  tankPoint.GetInVehicle = tankButton;
  w.Begin();
  w.Frames(3);
  EXPECT_FALSE(tankButton.activeSelf()) << "on foot: only the volume shows it";
  w.WalkTo({20, 0, 0});
  w.Tap("GetInVehicle");
  ASSERT_TRUE(w.gm->activePlayer->GetComponent<CarController>());
  w.engine.Step(kFrame);
  EXPECT_TRUE(tankButton.activeSelf());
  // Hiding it by hand proves that the point shows it again each frame and not just once.
  tankButton.SetActive(false);
  w.engine.Step(kFrame);
  EXPECT_TRUE(tankButton.activeSelf());
  // Shown, but pressed from the car it boards nothing.
  w.Tap("GetInVehicle");
  EXPECT_TRUE(w.gm->activePlayer->GetComponent<CarController>());
  EXPECT_FALSE(tankPoint.isInside());
  EXPECT_EQ(w.gm->activePlayerCount, 1);
}

}  // namespace
