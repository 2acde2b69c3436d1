// The vehicle follow step (plane camera and stand-alone follow camera): where
// it settles, the same-step pull-in to a wall on the default layer, no
// target, settings from CamStats, the camera kept above the ground and
// upright whatever the target does, and the two-camera toggle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mission/CamStats.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "vehicles/CameraSmoothFollow.h"
#include "vehicles/PlaneCameraSmoothFollow.h"
#include "vehicles/cameraswitch.h"

namespace {

using namespace eng;
using namespace game;

struct FollowWorld {
  FollowWorld() {
    target = &engine.CreateObject("Plane");
    target->transform().SetPositionAndRotation({5, 10, 5}, Quaternion::Euler(0, 90, 0));
    target->AddComponent<BoxCollider>().size = {2, 1, 4};  // its own hull must not pull the camera in
    cam = &engine.CreateObject("Main Camera");
    cam->transform().SetPosition({0, 0, 0});
  }
  void Seconds(double s) {
    const double end = engine.time() + s - 1e-9;
    while (engine.time() < end) engine.Step(1.0 / 60);
  }
  Engine engine;
  GameObject* target = nullptr;
  GameObject* cam = nullptr;
};

TEST(PlaneCameraSmoothFollow, SettlesBehindOrInFrontAndAboveLookingAtTheTarget) {
  struct Case {
    bool behind, smooth;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "behind " << c.behind << " smooth " << c.smooth);
    FollowWorld w;
    auto& f = w.cam->AddComponent<PlaneCameraSmoothFollow>();
    f.target = w.target->transform();
    f.followBehind = c.behind;
    f.smoothRotation = c.smooth;
    w.Seconds(5);
    // The target faces +x: behind is -x, in front +x.
    const Vector3 want{5.0f + (c.behind ? -3.0f : 3.0f), 13, 5};
    EXPECT_LT(Vector3::Distance(w.cam->transform().position(), want), 0.01f) << w.cam->transform().position().ToString();
    const Vector3 toTarget = (w.target->transform().position() - w.cam->transform().position()).normalized();
    EXPECT_GT(Vector3::Dot(w.cam->transform().forward(), toTarget), 0.999f);
    EXPECT_GT(w.cam->transform().up().y, 0.5f);
  }
}

TEST(PlaneCameraSmoothFollow, DefaultLayerWallPullsTheCameraInWithinTheStep) {
  struct Case {
    int layer;
    bool pulls;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.layer);
    FollowWorld w;
    auto& f = w.cam->AddComponent<PlaneCameraSmoothFollow>();
    f.target = w.target->transform();
    w.Seconds(3);
    // A wall across the line from the target (x 5) to the wanted point (x 2).
    GameObject& wall = w.engine.CreateObject("Wall");
    wall.SetLayer(c.layer);
    wall.transform().SetPosition({3.5f, 11, 5});
    wall.AddComponent<BoxCollider>().size = {0.2f, 10, 10};
    w.engine.Step(1.0 / 30);  // at least one physics step
    const Vector3 p = w.cam->transform().position();
    const float x = p.x;
    if (c.pulls) {
      // The line from the target (5, 10) to the wanted point (2, 13) meets
      // the wall's near face at (3.6, 11.4): the camera stays half a metre
      // short of it, back along that line.
      EXPECT_NEAR(Vector3::Distance(p, {3.6f, 11.4f, 5}), 0.5f, 0.02f) << p.ToString();
      EXPECT_GT(x, 3.6f);
    } else {
      EXPECT_NEAR(x, 2.0f, 0.02f);
    }
  }
}

// A target low over the ground in poses that put the wanted point under it:
// nosing up steeply, turned over, and under a slope rising behind it. The
// camera must stay clear of the surface (more than its near plane), keep a
// finite, upright-enough rotation and still look toward the target.
TEST(CameraSmoothFollow, StaysAboveTheGroundAndNeverFlips) {
  struct Case {
    const char* name;
    Vector3 euler;     // target rotation
    float slopeAngle;  // ground pitched about x, rising behind the target (-z)
    float upMin;       // least camera up.y
  };
  const std::vector<Case> cases = {
      {"level", {0, 0, 0}, 0, 0.5f},
      {"nose up", {-70, 0, 0}, 0, -1},
      {"turned over", {0, 0, 180}, 0, -1},
      {"slope behind", {0, 0, 0}, -25, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& ground = engine.CreateObject("Ground");
    ground.transform().SetPositionAndRotation({0, -0.5f, 0}, Quaternion::Euler(c.slopeAngle, 0, 0));
    ground.AddComponent<BoxCollider>().size = {200, 1, 200};
    GameObject& heli = engine.CreateObject("Heli");
    heli.transform().SetPositionAndRotation({0, 1.5f, 0}, Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z));
    heli.AddComponent<BoxCollider>().size = {2, 1, 4};
    CamStats& stats = heli.AddComponent<CamStats>();
    stats.distance = 14;
    stats.height = 5;
    stats.heightDamping = 4;
    GameObject& cam = engine.CreateObject("Cam");
    cam.transform().SetPosition({0, 6, -14});
    auto& f = cam.AddComponent<CameraSmoothFollow>();
    f.target = heli.transform();
    f.rotationDamping = 4;
    float lowest = 1e9f, leastUp = 1e9f;
    for (int i = 0; i < 300; ++i) {
      engine.Step(1.0 / 60);
      const Transform& t = cam.transform();
      ASSERT_TRUE(t.position().isFinite() && t.rotation().isFinite()) << i;
      RaycastHit below;
      const Vector3 p = t.position();
      ASSERT_TRUE(Physics::Linecast({p.x, 50, p.z}, {p.x, -50, p.z}, below)) << p.ToString();
      lowest = std::min(lowest, p.y - below.point.y);
      if (i > 60) leastUp = std::min(leastUp, t.up().y);
    }
    EXPECT_GT(lowest, 0.35f) << "clear of the ground by more than the near plane";
    EXPECT_GE(leastUp, c.upMin);
    const Vector3 toTarget = (heli.transform().position() - cam.transform().position()).normalized();
    EXPECT_GT(Vector3::Dot(cam.transform().forward(), toTarget), 0.9f);
  }
}

TEST(PlaneCameraSmoothFollow, NoTargetLeavesTheCameraStill) {
  FollowWorld w;
  auto& f = w.cam->AddComponent<PlaneCameraSmoothFollow>();
  w.cam->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
  w.Seconds(1);
  f.target = w.target->transform();
  w.engine.Destroy(*w.target);
  w.Seconds(1);
  EXPECT_EQ(w.cam->transform().position(), Vector3(1, 2, 3));
  EXPECT_LT(Quaternion::Angle(w.cam->transform().rotation(), Quaternion::Euler(0, 45, 0)), 1e-3f);
}

TEST(PlaneCameraSmoothFollow, SettingsFromCamStatsKeepRotationDamping) {
  FollowWorld w;
  CamStats& stats = w.target->AddComponent<CamStats>();
  stats.distance = 8;
  stats.height = 2;
  stats.rotationDamping = 1;
  stats.heightDamping = 0.5f;
  auto& plane = w.cam->AddComponent<PlaneCameraSmoothFollow>();
  plane.target = w.target->transform();
  plane.rotationDamping = 7;
  ASSERT_TRUE(w.engine.CallOperation(plane, "SetCamStats"));
  EXPECT_EQ(plane.distance, 8);
  EXPECT_EQ(plane.height, 2);
  EXPECT_EQ(plane.damping, 0.5f);
  EXPECT_EQ(plane.rotationDamping, 7);

  // The stand-alone camera takes them when it starts, and follows with them.
  GameObject& other = w.engine.CreateObject("ChaseCam");
  auto& chase = other.AddComponent<CameraSmoothFollow>();
  chase.target = w.target->transform();
  chase.rotationDamping = 4;
  chase.damping = 99;
  w.engine.Step(1.0 / 60);
  EXPECT_EQ(chase.distance, 8);
  EXPECT_EQ(chase.height, 2);
  EXPECT_EQ(chase.damping, 0.5f);
  EXPECT_EQ(chase.rotationDamping, 4);
  w.Seconds(20);
  EXPECT_LT(Vector3::Distance(other.transform().position(), {-3, 12, 5}), 0.05f);
}

TEST(cameraswitch, EachOperationSwitchesOneCameraOnAndTheOtherOff) {
  Engine engine;
  Camera& main = engine.CreateObject("Main").AddComponent<Camera>();
  Camera& one = engine.CreateObject("One").AddComponent<Camera>();
  auto& sw = engine.CreateObject("Switch").AddComponent<cameraswitch>();
  sw.cams = {main, one};
  struct Case {
    const char* op;
    bool mainOn, oneOn;
  };
  for (const Case c : {Case{"camOneMove", false, true}, Case{"camOneMove", false, true}, Case{"camMainMove", true, false}}) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(engine.CallOperation(sw, c.op));
    EXPECT_EQ(main.enabled(), c.mainOn);
    EXPECT_EQ(one.enabled(), c.oneOn);
  }
}

}  // namespace
