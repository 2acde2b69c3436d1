// Enemy soldiers and grounded gunners: shot spacing, level muzzles, the
// reaction to the player's death, the kill report and removal, and the
// gunner's squared-distance range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/CombatWorld.h"

namespace combattest {
namespace {

// Game times of every shot over `seconds`.
std::vector<double> ShotTimes(CombatWorld& w, double seconds) {
  // Each step adds one entry per shot spawned in that frame, so two shots in the same frame give
  // two equal times.
  std::vector<double> times;
  const double end = w.engine.time() + seconds;
  // The small margin stops rounding in the summed clock from adding a frame past the requested
  // span.
  while (w.engine.time() < end - 1e-6) {
    w.Step();
    for (int i = 0; i < w.SpawnedThisFrame("Shot"); ++i) times.push_back(w.engine.time());
  }
  return times;
}

TEST(SoldierShots, ShotsAreMoreThanTwiceTheFireRateApart) {
  // The first shot comes as the window opens, and the rest follow at twice the rate plus at most a
  // frame. A rate of 0.5 over 3.5 s gives shots near 0, 1, 2 and 3 s, so 4. A rate of 0.25 over
  // 2.2 s gives 0, 0.5, 1, 1.5 and 2 s, so 5. Each window ends well before the next shot is due,
  // so frame drift can't change the count.
  const struct {
    float fireRate;
    double seconds;
    size_t shots;
    double spacing;
  } cases[] = {{0.5f, 3.5, 4, 1.0}, {0.25f, 2.2, 5, 0.5}, {1.0f, 4.5, 3, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fireRate);
    CombatWorld w;
    w.RunFor(1.2);  // past the first mark + rate
    w.Soldier({0, 0, 6}, 100, c.fireRate);
    const auto times = ShotTimes(w, c.seconds);
    ASSERT_EQ(times.size(), c.shots);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GT(times[i] - times[i - 1], c.spacing - 1e-4) << i;
      // A shot can leave only on a step, so a gap may run over by up to one frame. The 1e-4 on
      // both bounds absorbs rounding.
      EXPECT_LE(times[i] - times[i - 1], c.spacing + kFrame + 1e-4) << i;
    }
  }
}

TEST(SoldierShots, SoundsFollowTheirOwnSpacingAndAMissingSourceIsSilent) {
  {
  // The inner block destroys this world before the silent one is built.
  CombatWorld w;
  w.RunFor(1.2);
  EnemyController& e = w.Soldier({0, 0, 6}, 100, 0.5f);
  // Half the shot rate gives sounds near 0, 0.5 and 1 s but shots near 0 and 1 s. The counts 3 and
  // 2 differ, so a sound tied to the shot timer would fail.
  e.fireRateSound = 0.25f;
  auto& source = e.gameObject().AddComponent<AudioSource>();
  source.playOnAwake = false;
  e.gunSound = TestClip("gun");
  const auto shots = ShotTimes(w, 1.5);
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_EQ(source.oneShotCount(), 3) << "sounds every 0.5 s, shots every 1 s";
  }

  CombatWorld silent;
  silent.RunFor(1.2);
  silent.Soldier({0, 0, 6}, 100, 0.5f).gunSound = TestClip("gun");
  EXPECT_EQ(ShotTimes(silent, 1.5).size(), 2u) << "shoots without a source";
}

TEST(SoldierAim, ShotsLeaveLevelAlongTheBearingToThePlayer) {
  CombatWorld w;
  // The player is 6 up and about 5.7 away along the ground, a climb of over 45 degrees. A muzzle
  // that copied the soldier's pitch would therefore miss the level checks by far.
  w.character->transform().SetPosition({4, 6, 4});
  w.RunFor(1.2);
  EnemyController& e = w.Soldier({0, 0, 0});
  w.Step();
  GameObject* shot = nullptr;
  // Matching on the prefix accepts whatever suffix a spawned copy's name carries.
  for (GameObject* go : w.engine.roots())
    if (go->name().rfind("Shot", 0) == 0) shot = go;
  ASSERT_NE(shot, nullptr);
  const Vector3 leaving = shot->transform().eulerAngles();
  // DeltaAngle folds the wrap at 360, so a pitch of 359.995 counts as -0.005 and not as a large
  // error.
  EXPECT_NEAR(Mathf::DeltaAngle(0, leaving.x), 0, 1e-2f);
  EXPECT_NEAR(Mathf::DeltaAngle(0, leaving.z), 0, 1e-2f);
  const Vector3 to = w.character->transform().position() - shot->transform().position();
  // With x first, atan2 gives the yaw measured from +z, so an offset of (4, 4) reads as 45
  // degrees. The bearing is taken from the shot and not from the soldier, since the shot starts at
  // the muzzle.
  EXPECT_NEAR(Mathf::DeltaAngle(std::atan2(to.x, to.z) * Mathf::Rad2Deg, leaving.y), 0, 0.5f);
  const Vector3 f = e.transform().forward();
  EXPECT_GT(f.y, 0.3f) << "the soldier itself looks up at the player";
}

TEST(SoldierAim, VehiclesAndOutOfRangePlayersAreNotEngaged) {
  const struct {
    const char* what;
    Vector3 playerPos;
    bool removeMovementInput;
    bool engaged;
  } cases[] = {
      {"in range", {0, 0, 6}, false, true},
      {"out of range", {0, 0, 14}, false, false},
      {"no movement input (a vehicle)", {0, 0, 6}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CombatWorld w;
    w.character->transform().SetPosition(c.playerPos);
    // The component goes before the soldier is created, so the soldier meets a player without it
    // from its first frame.
    if (c.removeMovementInput) w.engine.Destroy(*w.userControl);
    w.RunFor(1.2);
    EnemyController& e = w.Soldier({0, 0, 0});
    const auto shots = ShotTimes(w, 1.0);
    // Shots and animator flag are checked together, so a soldier that animates without firing, or
    // the reverse, fails.
    EXPECT_EQ(!shots.empty(), c.engaged);
    EXPECT_EQ(e.enemy_Anim->GetBool("PlayerInRange"), c.engaged);
  }
}

// The player's capsule just inside or just outside the sphere, upright,
// widened by its scale, or lying across the line to the soldier: the soldier
// engages exactly when the physics query finds the capsule, also within the
// last hundredth of a metre.
TEST(SoldierAim, DetectionAgreesWithThePhysicsQueryAtTheEdge) {
  // Doubling the x and z scale doubles the capsule radius from 0.3 to 0.6, and the offset of its
  // core grows equally. The rows at 4 mm either side catch a range test that only approximates the
  // capsule.
  const struct {
    const char* what;
    Vector3 euler, scale;
    float offset, rad;  // nearest point of the capsule's core off the line, capsule radius
    float gap;          // surface to sphere, negative inside
  } cases[] = {
      {"upright, inside", {0, 0, 0}, {1, 1, 1}, 0.3f, 0.3f, -0.02f},
      {"upright, barely inside", {0, 0, 0}, {1, 1, 1}, 0.3f, 0.3f, -0.004f},
      {"upright, barely outside", {0, 0, 0}, {1, 1, 1}, 0.3f, 0.3f, 0.004f},
      {"upright, outside", {0, 0, 0}, {1, 1, 1}, 0.3f, 0.3f, 0.02f},
      {"widened, inside", {0, 0, 0}, {2, 1, 2}, 0.6f, 0.6f, -0.02f},
      {"widened, outside", {0, 0, 0}, {2, 1, 2}, 0.6f, 0.6f, 0.02f},
      {"lying, inside", {0, 0, 90}, {1, 1, 1}, 0.3f, 0.3f, -0.02f},
      {"lying, outside", {0, 0, 90}, {1, 1, 1}, 0.3f, 0.3f, 0.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CombatWorld w;
    w.RunFor(1.2);
    EnemyController& e = w.Soldier({0, 0, 0});
    const float reach = e.radius + c.rad + c.gap;
    // Pythagoras places the player so that the core's nearest point is exactly `reach` from the
    // soldier, `offset` of it sideways. With a radius of 10, for instance, the first row has a
    // reach of 10.28 and z = sqrt(105.678 - 0.09), about 10.276.
    const Vector3 at(0, 0, std::sqrt(reach * reach - c.offset * c.offset));
    Transform& t = w.character->transform();
    t.SetPosition(at);
    t.SetEulerAngles(c.euler);
    t.SetLocalScale(c.scale);
    w.Step();
    // The smallest gap is 4 mm, so any slide or push during the step would make the row
    // meaningless. The tolerance is far below that gap.
    ASSERT_LT(Vector3::Distance(t.position(), at), 1e-5f) << "the player must hold still";
    const auto found = Physics::OverlapSphere(e.transform().position(), e.radius);
    const bool queried = std::find(found.begin(), found.end(), w.character->GetComponent<CapsuleCollider>().get()) !=
                         found.end();
    // Checking the query against the table first proves the geometry. Without it, a misplaced
    // player could let soldier and query agree on the wrong side of the edge.
    EXPECT_EQ(queried, c.gap < 0) << "the case sits on the side it names";
    EXPECT_EQ(e.enemy_Anim->GetBool("PlayerInRange"), queried);
  }
}

TEST(SoldierAim, SoldiersStandDownOnceThePlayerIsDead) {
  CombatWorld w;
  w.RunFor(1.2);
  EnemyController& e = w.Soldier({0, 0, 6});
  w.RunFor(1.0);
  ASSERT_TRUE(e.enemy_Anim->GetBool("PlayerInRange"));
  w.player->ReducePlayerHealth(1000);
  w.Step();
  EXPECT_FALSE(e.once);
  EXPECT_FALSE(e.enemy_Anim->GetBool("PlayerInRange"));
  e.enemy_Anim->SetBool("PlayerInRange", true);  // anything later sticks: the reaction ran once
  const Quaternion facing = e.transform().rotation();
  // Moving the player gives a soldier that still tracked it something to turn towards, so the
  // unchanged rotation means something.
  w.character->transform().SetPosition({5, 0, 0});
  const auto shots = ShotTimes(w, 2.0);
  EXPECT_TRUE(shots.empty());
  EXPECT_LT(Quaternion::Angle(facing, e.transform().rotation()), 1e-3f) << "no more turning";
  EXPECT_TRUE(e.enemy_Anim->GetBool("PlayerInRange"));
}

TEST(SoldierDeath, AKillIsReportedAtOnceAndTheSoldierGoesTwoSecondsLater) {
  CombatWorld w;
  w.Step();
  GameObject& group = w.engine.CreateObject("Group1");
  EnemyController& e = w.Soldier({0, 0, 30}, 20);
  // The parent is there so that the removal can also be seen in the group's child count.
  e.transform().SetParent(&group.transform());
  // The Ref tests false once its object is destroyed, so it can be asked after the removal, when
  // `e` may no longer be used.
  Ref<GameObject> soldier(e.gameObject());
  w.Step();
  // Health runs 20, 5, then 0 and not -10, because it is clamped. The third hit must leave it at
  // 0.
  e.ReduceEnemyHealth(15);
  EXPECT_FALSE(e.enemyDead);
  e.ReduceEnemyHealth(15);
  EXPECT_TRUE(e.enemyDead);
  EXPECT_FLOAT_EQ(e.enemyHealth, 0);
  EXPECT_TRUE(w.gm->IsInvoking("CheckEnemyDead"));
  // Clearing the pending report means that the later check can find only one made by the third
  // hit.
  w.gm->CancelInvoke("CheckEnemyDead");
  e.ReduceEnemyHealth(15);
  EXPECT_FLOAT_EQ(e.enemyHealth, 0);
  EXPECT_FALSE(w.gm->IsInvoking("CheckEnemyDead")) << "a second kill reports nothing";
  // The two waits, 1.9 s and then 2.1 s in total, bracket the removal delay.
  w.RunFor(1.9);
  EXPECT_TRUE(soldier);
  w.RunFor(0.2);
  EXPECT_FALSE(soldier);
  EXPECT_EQ(group.transform().childCount(), 0);
}

// A soldier killed while engaging the player in range stands down at once:
// in the 2 s before it is removed it neither fires nor turns.
TEST(SoldierDeath, ADeadSoldierFiresNothingInItsLastTwoSeconds) {
  CombatWorld w;
  w.RunFor(1.2);
  EnemyController& e = w.Soldier({0, 0, 6}, 20, 0.25f);
  Ref<GameObject> soldier(e.gameObject());
  // Without shots before the kill, the silence afterwards would prove nothing.
  ASSERT_FALSE(ShotTimes(w, 1.0).empty()) << "engaging before the kill";
  e.ReduceEnemyHealth(20);
  const Quaternion facing = e.transform().rotation();
  w.character->transform().SetPosition({4, 0, 2});  // the player moves on
  // At a rate of 0.25 a living soldier would fire about every 0.5 s, so several shots would fall
  // in this span. It stops just short of the 2 s removal, so the soldier can still be inspected.
  const auto shots = ShotTimes(w, 1.95);
  EXPECT_TRUE(soldier) << "still there, dying";
  EXPECT_TRUE(shots.empty());
  EXPECT_LT(Quaternion::Angle(e.transform().rotation(), facing), 0.01f);
  w.RunFor(0.2);
  EXPECT_FALSE(soldier);
}

// A combat world with one grounded gunner at the origin. The raw pointers hold only while the
// gunner exists, so a test that waits for its removal needs a Ref of its own.
struct GunnerWorld : CombatWorld {
  EnemyFireGrounded* gunner = nullptr;
  Animator* gunnerAnim = nullptr;
  GameObject* barCanvas = nullptr;
  Slider* bar = nullptr;
  GunnerWorld() {
    // The clock has to be past the fire rate of 0.5 before the gunner exists, so that its first
    // shot isn't held back.
    RunFor(1.2);
    GameObject& group = engine.CreateObject("Gunners");
    GameObject& go = engine.CreateObject("Gunner", &group.transform());
    go.AddComponent<CapsuleCollider>();
    gunnerAnim = &go.AddComponent<Animator>();
    // The controller has a single state and no transitions, so tests read the parameters the
    // gunner sets and not the state it is in.
    gunnerAnim->controller = TestController(R"({"name":"G","parameters":[{"name":"Shoot","type":"bool"},
      {"name":"Dead","type":"trigger"}],"states":[{"name":"Idle","clip":{"name":"i","length":1}}]})");
    barCanvas = &Child("HealthCanvas", go, {0, 2.2f, 0});
    bar = &barCanvas->AddComponent<Slider>();
    bar->maxValue = 50;
    GameObject& muzzle = Child("Muzzle", go, {0, 1.2f, 0.5f});
    // No step runs until every field below is set, so the gunner's first frame sees complete
    // references.
    gunner = &go.AddComponent<EnemyFireGrounded>();
    gunner->bullet = ShotTemplate();
    gunner->bulletSpawnLocation = muzzle.transform();
    gunner->fireRate = 0.5f;
    gunner->fireRateSound = 0.5f;
    gunner->maxRange = 400;
    gunner->target = character->transform();
    gunner->enemyHealth = 50;
    gunner->mainCanvas = *barCanvas;
    gunner->healthSlider = *bar;
    gunner->blast = engine.CreateTemplate("Blast");
  }
};

TEST(GunnerRange, RangeIsTheSquaredDistance) {
  // The limit of 400 is compared with the squared distance, strictly. 19.9 gives 396.01 and fires,
  // while 20 gives exactly 400 and doesn't. The row at 399 would fire if the limit were read as
  // plain metres.
  const struct {
    float distance;
    bool firing;
  } cases[] = {{19.9f, true}, {20.0f, false}, {20.1f, false}, {5, true}, {399, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    GunnerWorld w;
    w.character->transform().SetPosition({0, 0, c.distance});
    const auto shots = ShotTimes(w, 0.5);
    EXPECT_EQ(w.gunner->isInRange, c.firing);
    EXPECT_EQ(w.gunner->startFire, c.firing);
    EXPECT_EQ(w.gunnerAnim->GetBool("Shoot"), c.firing);
    EXPECT_EQ(!shots.empty(), c.firing);
  }
}

TEST(GunnerRange, LeavingRangeSwitchesTheAnimationOffAndRearmsIt) {
  GunnerWorld w;
  // The height of 3 gives a gunner that also pitched something to look up at. The squared distance
  // of 109 is well in range.
  w.character->transform().SetPosition({0, 3, 10});
  w.Step(2);
  EXPECT_TRUE(w.gunner->startFire);
  EXPECT_FALSE(w.gunner->triggerAnime);
  const Vector3 e = w.gunner->transform().eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f) << "yaw only";
  EXPECT_NEAR(w.gunner->bulletSpawnLocation->eulerAngles().x, 0, 1e-3f);
  w.character->transform().SetPosition({0, 0, 25});
  w.Step();
  EXPECT_FALSE(w.gunner->startFire);
  EXPECT_FALSE(w.gunnerAnim->GetBool("Shoot"));
  // The flag is false while firing and must be true again here, or a return into range couldn't
  // start the animation.
  EXPECT_TRUE(w.gunner->triggerAnime);
}

TEST(GunnerDeath, ADeadGunnerExplodesDropsItsColliderAndIsRemoved) {
  GunnerWorld w;
  w.character->transform().SetPosition({0, 0, 10});
  w.Step();
  Ref<GameObject> gunner(w.gunner->gameObject());
  w.gunner->ReduceEnemyHealth(30);
  // The bar shows what is left, 50 - 30 = 20, so the next hit of 30 kills.
  EXPECT_FLOAT_EQ(w.bar->value, 20);
  EXPECT_FALSE(w.gunner->dead);
  w.gunner->ReduceEnemyHealth(30);
  EXPECT_TRUE(w.gunner->dead);
  EXPECT_FALSE(w.barCanvas->activeSelf());
  EXPECT_FALSE(gunner->GetComponent<CapsuleCollider>()->enabled());
  // A dead gunner leaves its group at once, well before it is destroyed.
  EXPECT_EQ(gunner->transform().parent(), nullptr);
  EXPECT_FALSE(w.gm->IsInvoking("CheckEnemyDead")) << "gunners do not report";
  EXPECT_EQ(w.CountRoots("Blast"), 1);
  const auto shots = ShotTimes(w, 1.0);
  EXPECT_TRUE(shots.empty()) << "in range it does nothing more";
  // Counted from the kill, the blast is gone by 2.5 s while the gunner still stands, and the
  // gunner is gone by 3.1 s.
  w.RunFor(1.5);
  EXPECT_EQ(w.CountRoots("Blast"), 0);
  EXPECT_TRUE(gunner);
  w.RunFor(0.6);
  EXPECT_FALSE(gunner);
}

// Rifle fire leaves a gun post standing; a missile (the bazooka's, the
// tank's) takes it out like the grounded gunner's own damage would.
TEST(GunnerDeath, AMissileDestroysAGunPostAndBulletsDoNot) {
  GunnerWorld w;
  w.gunner->gameObject().SetTag("Enemy");
  w.gunner->enemyHealth = 60;
  // At 40 the squared distance is 1600, out of range, so the gunner stays idle and the player is
  // clear of the missile.
  w.character->transform().SetPosition({0, 0, 40});
  GameObject& bullets = w.engine.CreateObject("Rifle");
  bullets.AddComponent<ParticleSystem>();
  bullets.AddComponent<BulletScript>().damage = 8;
  // Calling the handler directly delivers exactly one hit without simulating particles.
  bullets.GetComponent<BulletScript>()->OnParticleCollision(w.gunner->gameObject());
  EXPECT_FALSE(w.gunner->dead);
  EXPECT_FLOAT_EQ(w.gunner->enemyHealth, 60);
  GameObject& missile = w.engine.CreateObject("Missile");
  missile.transform().SetPosition({0, 0.3f, 3});
  // The half turn points the missile along -z at the gunner 3 away. At speed 20 it needs about
  // 0.15 s of the 0.5 s run, and its damage of 100 exceeds the 60 health.
  missile.transform().SetRotation(Quaternion::Euler(0, 180, 0));
  missile.AddComponent<Rigidbody>().useGravity = false;
  missile.AddComponent<SphereCollider>().radius = 0.2f;
  auto& mover = missile.AddComponent<MissileMover>();
  mover.Speed = 20;
  mover.damage = 100;
  mover.Lifetime = 5;
  w.RunFor(0.5);
  EXPECT_TRUE(w.gunner->dead);
  EXPECT_FALSE(w.barCanvas->activeSelf());
}

TEST(GunnerRange, GunnersIgnoreThePlayersDeath) {
  GunnerWorld w;
  w.character->transform().SetPosition({0, 0, 10});
  // The player dies before counting starts, so every shot counted is fired at a dead player.
  w.player->ReducePlayerHealth(1000);
  const auto shots = ShotTimes(w, 1.5);
  EXPECT_FALSE(shots.empty());
}

}  // namespace
}  // namespace combattest
