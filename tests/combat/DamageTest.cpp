// Damage by tag for each projectile (gun particles, missiles, enemy bullets),
// the one hit effect, and the destructible car/container: wreck, report to
// the objective chain before leaving its group, removal a second later.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"
#include "combat/FxSplash.h"
#include "platform/render/Material.h"

namespace combattest {
namespace {

// Checks what each hit costs by building a fresh CombatWorld per case, adding a target with
// MakeTarget and comparing HealthOf before and after. Some tests call the collision method
// directly, which isolates the damage rule from physics; others let the projectile really fly. The
// tag and the receiving component are chosen separately, because damage needs the right pair.
// Removal is checked through a Ref that turns false once the object is gone, so a frame has to run
// between the hit and that check.
enum class Receiver { None, Enemy, Car, ArmouredCar, Player };

// At most one of enemy, car and player is set, and HealthOf relies on that. The pointers are
// borrowed and go stale once the engine removes the object.
struct Target {
  GameObject* object = nullptr;
  EnemyController* enemy = nullptr;
  CarDamage* car = nullptr;
  PlayerController* player = nullptr;
};

// A target tagged `tag` carrying the receiver `r` (or none).
Target MakeTarget(CombatWorld& w, const std::string& tag, Receiver r) {
  Target t;
  // The player is the world's own character, already tagged "Player", so `tag` is ignored here.
  if (r == Receiver::Player) {
    t.object = w.character;
    t.player = w.player;
    return t;
  }
  // The parent gives a wrecked car a group to leave and to report.
  GameObject& group = w.engine.CreateObject("Group");
  GameObject& go = w.engine.CreateObject("Thing", &group.transform());
  go.SetTag(tag);
  // Well away from the character and from the missile spawned at z 10, so hand-made hits are the
  // only ones. Tests with real flight move it into the line of fire.
  go.transform().SetPosition({0, 0, 20});
  go.AddComponent<BoxCollider>();
  if (r == Receiver::Enemy) {
    t.enemy = &go.AddComponent<EnemyController>();
    t.enemy->target = w.character->transform();
    t.enemy->enemyHealth = 100;
    t.enemy->bullet = w.ShotTemplate();
    t.enemy->bulletSpawnLocation = go.transform();
  }
  if (r == Receiver::Car || r == Receiver::ArmouredCar) {
    // Must stay the first child: the wreck test looks for the swapped material on GetChild(0).
    GameObject& mesh = w.Child("Body", go);
    mesh.AddComponent<MeshRenderer>();
    t.car = &go.AddComponent<CarDamage>();
    t.car->blast = w.engine.CreateTemplate("Blast");
    // Armour is a threshold, not a deduction: the gun's 7 does nothing against 50, while a
    // missile's 100 costs the full 100, not 50.
    if (r == Receiver::ArmouredCar) t.car->armour = 50;
  }
  t.object = &go;
  return t;
}

// Without a receiver it gives -1 both before and after a hit, so the difference is 0.
float HealthOf(const Target& t) {
  if (t.enemy) return t.enemy->enemyHealth;
  if (t.car) return t.car->health;
  if (t.player) return t.player->playerHealth;
  return -1;
}

struct TagCase {
  std::string tag;
  Receiver receiver;
  float damageTaken;
};

// The zero rows break the pair in different ways: a car component without a car tag, an "Enemy"
// tag on a car, a "car" tag on an enemy, the player's own tag, and armour above the gun's 7.
TEST(BulletDamage, GunHitsDamageByTag) {
  const TagCase cases[] = {
      {"Enemy", Receiver::Enemy, 7}, {"car", Receiver::Car, 7},    {"container", Receiver::Car, 7},
      {"Untagged", Receiver::Car, 0}, {"Enemy", Receiver::Car, 0}, {"car", Receiver::Enemy, 0},
      {"Player", Receiver::Player, 0}, {"car", Receiver::ArmouredCar, 0},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.tag);
    CombatWorld w;
    w.Step();
    Target t = MakeTarget(w, c.tag, c.receiver);
    // Gives the new target a frame to start, so nothing from its start-up falls between the two
    // health readings.
    w.Step();
    const float before = HealthOf(t);
    w.gunDamage->OnParticleCollision(*t.object);
    EXPECT_FLOAT_EQ(before - HealthOf(t), c.damageTaken);
  }
}

// The gun really firing: a burst of particles hits one enemy in one update,
// and a wall elsewhere gets the hit effect without any damage.
TEST(BulletDamage, ParticlesHittingTogetherCostDamageOnceAndShowTheEffect) {
  CombatWorld w;
  w.Step();
  GameObject& fx = w.engine.CreateObject("HitFx");
  auto& fxSystem = fx.AddComponent<ParticleSystem>();
  fxSystem.playOnAwake = false;
  fxSystem.looping = false;
  // With no steady emission and no looping, the effect only emits its burst when something plays
  // it, so isAlive() later shows that the hit did so.
  fxSystem.emissionRate = 0;
  fxSystem.burstCount = 5;
  w.gunDamage->hitEffect = fx.transform();

  Target enemy = MakeTarget(w, "Enemy", Receiver::Enemy);
  // In line with the gun. The box is 1 deep, so its near face is at z 4.5, where the effect is
  // expected.
  enemy.object->transform().SetPosition({0.3f, 1.4f, 5});
  enemy.object->GetComponent<BoxCollider>()->size = {3, 3, 1};
  w.gun->collision = true;
  // From z 0.6 the face is 3.9 m away, about 0.13 s at 30 m/s. With no spread, all three particles
  // arrive together and each dies on its first hit, so health drops once, from 100 to 93, not to
  // 79.
  w.gun->startSpeed = 30;
  w.gun->shapeAngle = 0;
  w.gun->emissionRate = 0;
  w.gun->burstCount = 3;
  w.gun->looping = false;
  w.gun->lifetimeLoss = 1;
  w.gun->Play();
  w.RunFor(0.5);
  EXPECT_FLOAT_EQ(enemy.enemy->enemyHealth, 93) << "three particles, one report";
  EXPECT_NEAR(fx.transform().position().z, 4.5f, 0.3f);
  EXPECT_TRUE(fxSystem.isAlive());

  // Clears the path to the wall behind, whose near face is at z 7.5.
  enemy.object->SetActive(false);
  w.Wall("Wall", {0.3f, 1.4f, 8}, {3, 3, 1});
  w.gun->Stop();
  w.gun->Play();
  w.RunFor(0.5);
  EXPECT_NEAR(fx.transform().position().z, 7.5f, 0.3f) << "the effect shows on an untagged wall too";
}

// A container costs nothing here although the gun does damage it. The explosion and the missile's
// removal are still expected in every row, including those without damage.
TEST(MissileDamage, MissilesDamageByTagButSpareContainers) {
  const TagCase cases[] = {
      {"Enemy", Receiver::Enemy, 100}, {"car", Receiver::Car, 100},   {"container", Receiver::Car, 0},
      {"Player", Receiver::Player, 100}, {"Untagged", Receiver::Car, 0}, {"car", Receiver::ArmouredCar, 100},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.tag);
    CombatWorld w;
    // Leaves 50 after a hit of 100, so the player case measures the full loss without reaching
    // zero.
    w.player->playerHealth = 150;
    w.Step();
    Target t = MakeTarget(w, c.tag, c.receiver);
    GameObject& effect = w.engine.CreateTemplate("Explosion");
    Ref<GameObject> missile = w.engine.Instantiate(*w.missileTemplate, {0, 0, 10}, Quaternion::identity());
    missile->GetComponent<MissileMover>()->collisionEffect = effect;
    w.Step();
    const float before = HealthOf(t);
    // Filled by hand with the target and a single contact, in place of what physics would report.
    Collision hit;
    hit.gameObject = t.object;
    hit.transform = &t.object->transform();
    hit.contacts.push_back({{1, 2, 3}, {0, 0, -1}});
    missile->GetComponent<MissileMover>()->OnCollisionEnter(hit);
    EXPECT_FLOAT_EQ(before - HealthOf(t), c.damageTaken);
    w.Step();
    EXPECT_FALSE(missile) << "removed at once";
    ASSERT_EQ(w.CountRoots("Explosion"), 1);
    w.RunFor(2.1);
    EXPECT_EQ(w.CountRoots("Explosion"), 0) << "the explosion is removed 2 s later";
  }
}

TEST(MissileDamage, AFlyingMissileWrecksACarAtFullHealth) {
  CombatWorld w;
  w.RunFor(2.5);
  Target car = MakeTarget(w, "car", Receiver::Car);
  // Level with the missile's spawn point, with a near face at z 14 and a box wide enough to
  // forgive small drift.
  car.object->transform().SetPosition({0.3f, 1.4f, 15});
  car.object->GetComponent<BoxCollider>()->size = {4, 3, 2};
  // Goes through the input layer, so PlayerController launches the missile itself. The button
  // stays held until the world's destructor resets input.
  VirtualInput::SetButtonDown("FireMissile");
  w.RunFor(1.0);
  EXPECT_TRUE(car.car->dead);
  EXPECT_FLOAT_EQ(car.car->health, 0);
  EXPECT_TRUE(w.engine.FindObjectsOfType<MissileMover>().empty());
}

TEST(EnemyBulletDamage, EnemyBulletsHurtOnlyTheLivingOnFootPlayerAndVanishOnAnyTrigger) {
  const struct {
    const char* what;
    bool hitPlayer;       // else an untagged pickup zone
    bool vehicleStage;    // the active stage is a vehicle
    float startHealth;
    float healthAfter;
  } cases[] = {
      {"player on foot", true, false, 50, 40},
      {"player while a vehicle is the stage", true, true, 50, 50},
      {"player already down", true, false, 0, 0},
      {"pickup zone", false, false, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CombatWorld w;
    w.player->playerHealth = c.startHealth;
    // Any object other than the character as activePlayer means the stage is not on foot, and the
    // bullet must then cost nothing.
    if (c.vehicleStage) w.gm->activePlayer = w.engine.CreateObject("Car");
    GameObject& zone = w.engine.CreateObject("Zone");
    zone.transform().SetPosition({0, 0, 30});
    zone.AddComponent<BoxCollider>().isTrigger = true;
    w.Step();
    GameObject& bulletTemplate = w.engine.CreateTemplate("EnemyBullet");
    bulletTemplate.AddComponent<Rigidbody>().useGravity = false;
    auto& sphere = bulletTemplate.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.1f;
    bulletTemplate.AddComponent<MoverBullet>().Lifetime = 10;
    // Starts far from both the player at the origin and the zone at z 30, so the direct call below
    // is the only contact.
    Ref<GameObject> bullet = w.engine.Instantiate(bulletTemplate, {0, 1, 20}, Quaternion::identity());
    w.Step();
    // Both branches are cast to Collider& because the two collider types differ and the
    // conditional needs one common type.
    Collider& other = c.hitPlayer ? static_cast<Collider&>(*w.character->GetComponent<CapsuleCollider>())
                                  : static_cast<Collider&>(*zone.GetComponent<BoxCollider>());
    bullet->GetComponent<MoverBullet>()->OnTriggerEnter(other);
    EXPECT_FLOAT_EQ(w.player->playerHealth, c.healthAfter);
    w.Step();
    EXPECT_FALSE(bullet) << "vanishes on the first trigger contact";
  }
}

TEST(EnemyBulletDamage, AFlyingEnemyBulletHitsThePlayerOnce) {
  CombatWorld w;
  w.player->playerHealth = 50;
  w.Step();
  GameObject& bulletTemplate = w.engine.CreateTemplate("EnemyBullet");
  bulletTemplate.AddComponent<Rigidbody>().useGravity = false;
  auto& sphere = bulletTemplate.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = 0.1f;
  auto& mover = bulletTemplate.AddComponent<MoverBullet>();
  mover.Lifetime = 10;
  mover.Speed = 20;
  // Turned half round to fly towards the player: 10 m at 20 m/s takes about 0.5 s, inside the 1 s
  // run and far below the 10 s lifetime. At y 1 it meets the capsule, and 40 rather than 30 shows
  // a single hit.
  Ref<GameObject> bullet = w.engine.Instantiate(bulletTemplate, {0, 1, 10}, Quaternion::Euler(0, 180, 0));
  w.RunFor(1.0);
  EXPECT_FLOAT_EQ(w.player->playerHealth, 40);
  EXPECT_FALSE(bullet);
}

TEST(ProjectileLifetime, BulletsWithLifetimeZeroGoAtTheEndOfTheirFirstFrame) {
  CombatWorld w;
  w.Step();
  GameObject& bulletTemplate = w.engine.CreateTemplate("EnemyBullet");
  bulletTemplate.AddComponent<Rigidbody>().useGravity = false;
  bulletTemplate.AddComponent<SphereCollider>().isTrigger = true;
  // Zero is a real lifetime, not "unlimited". At z 50 there is nothing to touch, so only the
  // lifetime can remove it.
  bulletTemplate.AddComponent<MoverBullet>().Lifetime = 0;
  Ref<GameObject> bullet = w.engine.Instantiate(bulletTemplate, {0, 1, 50}, Quaternion::identity());
  w.Step();
  EXPECT_FALSE(bullet);
}

TEST(CarWreck, ACarAtZeroExplodesWrecksReportsAndLeavesItsGroup) {
  CombatWorld w;
  w.Step();
  Target t = MakeTarget(w, "car", Receiver::Car);
  auto wreck = std::make_shared<Material>();
  wreck->name = "Wreck";
  t.car->CarDamagedMesh = wreck;
  // Read before the wreck, because parent() is null afterwards.
  Transform* group = t.object->transform().parent();
  w.Step();

  t.car->ReduceCarHealth(8);
  t.car->ReduceCarHealth(8);
  EXPECT_FLOAT_EQ(t.car->health, 84);
  EXPECT_FALSE(t.car->dead);

  // Taking 100 from the remaining 84 would give -16; the expected 0 shows that health is clamped.
  t.car->ReduceCarHealth(100);
  EXPECT_TRUE(t.car->dead);
  EXPECT_FLOAT_EQ(t.car->health, 0);
  EXPECT_EQ(t.object->transform().GetChild(0).GetComponent<MeshRenderer>()->sharedMaterial(), wreck);
  EXPECT_EQ(group->childCount(), 0) << "left its group at once";
  EXPECT_EQ(t.object->transform().parent(), nullptr);
  EXPECT_TRUE(w.gm->IsInvoking("CheckEnemyDead")) << "reported to the objective chain";
  // The field is reached by name through the class info, so the cast below must match its declared
  // type, Ref<Transform>.
  const FieldInfo* parentField = w.gm->classInfo().FindField("deadEnemyParent");
  ASSERT_NE(parentField, nullptr);
  EXPECT_EQ(static_cast<Ref<Transform>*>(parentField->address(*w.gm))->get(), group)
      << "the report saw the group before the detach";
  EXPECT_EQ(w.engine.events().spawned.size(), 1u);

  // Hits during its last second change nothing and report nothing.
  w.gm->CancelInvoke("CheckEnemyDead");
  t.car->ReduceCarHealth(50);
  EXPECT_FALSE(w.gm->IsInvoking("CheckEnemyDead"));
  EXPECT_EQ(w.engine.events().spawned.size(), 1u);

  Ref<GameObject> car(*t.object);
  // The steps bracket both removals: at 0.9 s the car is still there, at 1.1 s it is gone, and at
  // 2.1 s the blast is gone too.
  w.RunFor(0.9);
  EXPECT_TRUE(car);
  EXPECT_EQ(w.CountRoots("Blast"), 1);
  w.RunFor(0.2);
  EXPECT_FALSE(car) << "removed 1 s after the wreck";
  w.RunFor(1.0);
  EXPECT_EQ(w.CountRoots("Blast"), 0) << "blast removed 2 s after";
}

TEST(SplashEffect, FirstContactHidesTheBodyStopsTheTrailAndRemovesItLater) {
  CombatWorld w;
  GameObject& fx = w.engine.CreateObject("Splash");
  fx.AddComponent<Rigidbody>();
  fx.AddComponent<SphereCollider>();
  auto& body = fx.AddComponent<MeshRenderer>();
  GameObject& trailObject = w.Child("Trail", fx);
  auto& trail = trailObject.AddComponent<ParticleSystem>();
  GameObject& splashObject = w.Child("Burst", fx);
  auto& burst = splashObject.AddComponent<ParticleSystem>();
  burst.playOnAwake = false;
  // Stopped explicitly, so that isPlaying() after the contact can only come from the splash.
  burst.Stop();
  auto& splash = fx.AddComponent<FxSplash>();
  splash.Ps_Trail = trail;
  splash.Ps_Splash = burst;
  w.Step();
  ASSERT_TRUE(trail.isPlaying());
  // Left empty: the handler is expected to work without a contact point or another object.
  Collision hit;
  splash.OnCollisionEnter(hit);
  EXPECT_FALSE(body.enabled());
  EXPECT_FALSE(trail.isPlaying());
  EXPECT_TRUE(burst.isPlaying());
  Ref<GameObject> alive(fx);
  w.RunFor(1.0);
  splash.OnCollisionEnter(hit);  // a later contact schedules another removal; the first one wins
  // This is 1.9 s after the first contact and the next check is at 2.1 s. A removal counted from
  // the second contact would come at about 3 s, so the last check would fail.
  w.RunFor(0.9);
  EXPECT_TRUE(alive);
  w.RunFor(0.2);
  EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace combattest
