// The shipped humanoid and soldier rigs: placed from their scene templates,
// driven by the parameters game code uses, they walk with root motion and
// footsteps, aim, shoot and die.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

// Loads two rigs from a small scene text, steps the engine at 60 frames a second and reads back
// bones, animator states and root motion. The fixture builds a new engine and both objects for
// each test, so no animator state carries over. A test sets animator parameters, steps frames so
// that the state machine can react, then checks the state. The walk test also adds a component
// that receives calls under its registered names, counting steps and summing the animator's
// movement.
class Footsteps : public Component {
 public:
  int left = 0, right = 0;
  Vector3 moved;
  void LeftFoot() { ++left; }
  void RightFoot() { ++right; }
  void OnAnimatorMove() { moved += GetComponent<Animator>()->deltaPosition(); }
  static void Reflect(ClassBuilder<Footsteps>& b) {
    // Nothing here calls these three methods directly; they are reached through the names given as
    // strings. A name that no longer matched would leave the counters or the sum at zero.
    b.Op("LeftFoot", &Footsteps::LeftFoot);
    b.Op("RightFoot", &Footsteps::RightFoot);
    b.Op("OnAnimatorMove", &Footsteps::OnAnimatorMove);
  }
};
ENG_COMPONENT(Footsteps, 0);

namespace {

class HumanoidRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    auto r = LoadSceneText(engine, R"({"objects":[{"include":"anim/Rigs.json"},
        {"template":"Humanoid","name":"Player"},{"template":"Soldier","name":"Enemy","position":[3,0,0]}]})",
                           "rig-test", AssetsDir());
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // without checking them again.
    ASSERT_TRUE(r.ok) << r.error;
    player = engine.FindByPath("Player");
    enemy = engine.FindByPath("Enemy");
    ASSERT_TRUE(player && enemy);
  }
  void Run(float seconds) {
    // Adding a half rounds to the nearest frame: 0.1 s gives 6 steps even if the float product
    // falls just short of 6.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.Step(1 / 60.0);
  }
  Engine engine;
  GameObject* player = nullptr;
  GameObject* enemy = nullptr;
};

TEST_F(HumanoidRigTest, RigHasTheNamedBones) {
  for (const char* bone : {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/LeftUpperArm",
                           "Hips/Spine/RightUpperArm/RightLowerArm/RightHand/GunHand", "Hips/LeftUpperLeg",
                           "Hips/RightUpperLeg/RightLowerLeg/RightFoot"})
    EXPECT_TRUE(player->transform().Find(bone)) << bone;
  EXPECT_TRUE(player->GetComponent<Animator>());
}

TEST_F(HumanoidRigTest, WalkCarriesRootMotionAndRaisesFootsteps) {
  auto& steps = player->AddComponent<Footsteps>();
  Ref<Animator> anim = player->GetComponent<Animator>();
  anim->SetFloat("Forward", 1);
  Transform* leftLeg = player->transform().Find("Hips/LeftUpperLeg");
  float minX = 360, maxX = -360;
  for (int i = 0; i < 240; ++i) {
    engine.Step(1 / 60.0);
    float x = leftLeg->localEulerAngles().x;
    // Angles past 180 are folded to negative ones, so a swing from 350 to 20 degrees counts as 30
    // and not 330.
    if (x > 180) x -= 360;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  // 240 steps make 4 s, so the summed motion should be about 6 units, or 1.5 a second.
  EXPECT_NEAR(steps.moved.magnitude() / 4.0f, 1.5f, 0.1f);
  EXPECT_NEAR(player->transform().position().magnitude(), 0, 1e-5f) << "the taker owns the motion";
  EXPECT_GE(steps.left, 4);
  EXPECT_GE(steps.right, 4);
  EXPECT_LE(std::abs(steps.left - steps.right), 1);
  EXPECT_GT(maxX - minX, 30) << "the legs swing";
}

TEST_F(HumanoidRigTest, AimShootAndDie) {
  Ref<Animator> anim = player->GetComponent<Animator>();
  anim->SetBool("Aim", true);
  Run(0.5f);
  EXPECT_TRUE(anim->IsInState("Aim"));
  anim->SetTrigger("Shoot");
  Run(0.1f);
  EXPECT_TRUE(anim->IsInState("Shoot"));
  Run(0.6f);
  EXPECT_TRUE(anim->IsInState("Aim"));
  // Taken in the aiming pose, before Dead is set, because the fall is checked as a drop from this
  // height.
  const float hipsBefore = player->transform().Find("Hips")->localPosition().y;
  anim->SetBool("Dead", true);
  Run(2);
  EXPECT_TRUE(anim->IsInState("Dead"));
  EXPECT_LT(player->transform().Find("Hips")->localPosition().y, hipsBefore - 0.5f);

  Ref<Animator> soldier = enemy->GetComponent<Animator>();
  // Shoot is a bool on this rig and its state is Shooting, whereas the player's rig takes Shoot as
  // a trigger and returns to Aim afterwards.
  soldier->SetBool("Shoot", true);
  Run(0.5f);
  EXPECT_TRUE(soldier->IsInState("Shooting"));
  soldier->SetBool("Dead", true);
  Run(0.5f);
  EXPECT_TRUE(soldier->IsInState("Dead"));
}

}  // namespace
}  // namespace eng
