// Combat that reads: shots leave with a muzzle flash and land with the impact
// of what they hit (dust, sparks, a flash on a character); enemy shots spread,
// so their hits fall off with range; the player's hits show a marker and a
// first kill a notice; damage shows a red edge on the shooter's side; the
// cross-hair fades in over aim mode's dead second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatHud.h"
#include "combat/CombatWorld.h"
#include "combat/EffectPool.h"
#include "combat/GunEffects.h"
#include "combat/HitFlash.h"
#include "combat/Shot.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

namespace combattest {
namespace {

// The combat world with the scene's effect pool and the combat HUD.
class FeedbackWorld : public CombatWorld {
 public:
  // Adds the effect pool and HUD to the finished combat world, linking the HUD to the cross-hair
  // and health slider that already exist there. GunEffects goes on the gun's own object. No step
  // runs in between, so the components have their references by the first frame.
  FeedbackWorld() {
    GameObject& fx = engine.CreateObject("CombatEffects");
    pool = &fx.AddComponent<EffectPool>();
    pool->muzzleFlash = Burst("MuzzleFlash", fx);
    pool->dust = Burst("Dust", fx);
    pool->sparks = Burst("Sparks", fx);
    pool->blood = Burst("Blood", fx);

    GameObject& hudObject = engine.CreateObject("CombatHud");
    hudObject.AddComponent<RectTransform>();
    hud = &hudObject.AddComponent<CombatHud>();
    GameObject& notice = engine.CreateObject("KillNotice", &hudObject.transform());
    notice.AddComponent<RectTransform>();
    killText = &notice.AddComponent<Text>();
    hud->killText = *killText;
    hud->crossHair = *crossHair;
    hud->healthSlider = *healthSlider;
    gunEffects = &gun->gameObject().AddComponent<GunEffects>();
  }

  // A flying enemy bullet: trigger sphere, the spread and effects, the mover.
  GameObject& EnemyBulletTemplate(float spread, float speed = 45) {
    // Tests spawn copies of this template, so one call can serve many shots.
    GameObject& t = engine.CreateTemplate("EnemyBullet");
    t.SetLayer(2);
    t.AddComponent<Rigidbody>().useGravity = false;
    auto& sphere = t.AddComponent<SphereCollider>();
    // As a trigger the sphere reports what it touches without being bounced or pushing it.
    sphere.isTrigger = true;
    sphere.radius = 0.08f;
    t.AddComponent<Shot>().spread = spread;
    auto& mover = t.AddComponent<MoverBullet>();
    // At the default speed this allows 135 of travel, so in these tests a bullet ends by hitting
    // something or by the test finishing, not by age.
    mover.Lifetime = 3;
    mover.Speed = speed;
    mover.damage = 5;
    return t;
  }

  // True if at least one live particle lies strictly closer than `within`. Bursts drift at most
  // 0.1 in their lifetime, so a limit of 0.3 still finds them some frames after they were emitted.
  static bool EmittedNear(const ParticleSystem& ps, const Vector3& at, float within) {
    for (const Particle& p : ps.particles())
      if ((p.position - at).magnitude() < within) return true;
    return false;
  }

  EffectPool* pool = nullptr;
  CombatHud* hud = nullptr;
  Text* killText = nullptr;
  GunEffects* gunEffects = nullptr;

 private:
  Ref<ParticleSystem> Burst(const std::string& name, GameObject& parent) {
    GameObject& go = engine.CreateObject(name, &parent.transform());
    auto& ps = go.AddComponent<ParticleSystem>();
    // With no autoplay, no looping and a zero rate, the system makes no particles by itself. A
    // particle found later therefore proves that an effect was asked for.
    ps.playOnAwake = false;
    ps.looping = false;
    ps.emissionRate = 0;
    ps.startSpeed = 0.1f;
    // One second outlasts the 0.3 s that the impact test waits before looking.
    ps.startLifetime = 1;
    return Ref<ParticleSystem>(&ps);
  }
};

TEST(ShotFeedback, EnemyHitsFallOffWithRange) {
  // The same soldier's shots at a standing player, near and far.
  struct Case {
    float distance;
    float minShare, maxShare;  // of shots that hit
  };
  // A spread of 3.5 degrees strays up to 6 * tan(3.5) = 0.37 at the near range but 1.47 at the far
  // one, wide of a body. The two bands don't overlap, so passing both proves the fall-off.
  const std::vector<Case> cases = {{6, 0.6f, 1.0f}, {24, 0.0f, 0.35f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    FeedbackWorld w;
    // Sixty hits of 5 cost 300 at most, so the player survives all of them and the loss counts the
    // hits exactly.
    w.player->playerHealth = 10000;
    w.Step();
    GameObject& bullet = w.EnemyBulletTemplate(3.5f);
    const int shots = 60;
    for (int i = 0; i < shots; ++i) {
      w.engine.Instantiate(bullet, {0, 1.4f, c.distance}, Quaternion::Euler(0, 180, 0));
      w.Step(2);
    }
    // The last bullet needs about 0.53 s for 24 at speed 45, so this lets every shot land before
    // the health is read.
    w.RunFor(1.0);
    // Dividing the loss by the damage of 5 gives the hits: a loss of 225 is 45 hits, a share of
    // 0.75.
    const float share = (10000 - w.player->playerHealth) / 5 / shots;
    EXPECT_GE(share, c.minShare);
    EXPECT_LE(share, c.maxShare);
  }
}

TEST(ShotFeedback, AShotLeavesWithinItsSpreadAndWithAFlash) {
  for (float spread : {0.0f, 3.5f}) {
    SCOPED_TRACE(spread);
    FeedbackWorld w;
    w.Step();
    GameObject& bullet = w.EnemyBulletTemplate(spread);
    float widest = 0;
    for (int i = 0; i < 40; ++i) {
      // Starting points are 3 apart, ten times the search distance, so the flash of an earlier
      // shot can't pass for this one's.
      const Vector3 from{static_cast<float>(i) * 3, 1.4f, -30};
      Ref<GameObject> b = w.engine.Instantiate(bullet, from, Quaternion::identity());
      w.Step();
      // The bullet must outlive its first step, because its velocity is read next.
      ASSERT_TRUE(b);
      const Vector3 v = b->GetComponent<Rigidbody>()->velocity();
      widest = std::max(widest, Vector3::Angle(v, Vector3::forward()));
      EXPECT_TRUE(FeedbackWorld::EmittedNear(*w.pool->muzzleFlash, from, 0.3f)) << "flash where it left";
    }
    // This is the whole test at spread 0, where every shot must fly straight ahead. The 0.01 is
    // for rounding.
    EXPECT_LE(widest, spread + 0.01f);
    if (spread > 0) {
      // Of 40 shots the widest must pass 1.75 degrees, which catches a spread that is ignored or
      // far too narrow.
      EXPECT_GT(widest, spread * 0.5f) << "the shots do spread";
    }
  }
}

TEST(ShotFeedback, ImpactsShowWhatWasHit) {
  enum class Shown { Dust, Sparks, Blood };
  struct Case {
    std::string what;
    std::string tag;
    std::string material;  // name of the target's material, "" for none
    bool character;
    Shown shown;
  };
  // Either the tag or the material can call for sparks. The car and container have nameless
  // materials, so the tag alone must decide, while the shed is untagged and has only its material
  // name to go by.
  const std::vector<Case> cases = {
      {"a wall", "Untagged", "Concrete", false, Shown::Dust},
      {"a car", "car", "", false, Shown::Sparks},
      {"a container", "container", "", false, Shown::Sparks},
      {"a metal shed", "Untagged", "DarkMetal", false, Shown::Sparks},
      {"a soldier", "Enemy", "EnemyCloth", true, Shown::Blood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FeedbackWorld w;
    w.Step();
    GameObject& target = w.engine.CreateObject("Target");
    target.SetTag(c.tag);
    target.transform().SetPosition({0, 1.4f, 10});
    target.AddComponent<BoxCollider>().size = {3, 3, 1};
    auto material = std::make_shared<Material>();
    material->name = c.material;
    // The renderer sits on a child while the collider is on the parent, so the material has to be
    // found below the object that was hit.
    MeshRenderer& look = w.Child("Body", target).AddComponent<MeshRenderer>();
    look.sharedMaterials = {material};
    HitFlash* flash = c.character ? &target.AddComponent<HitFlash>() : nullptr;

    // The bullet has 5.5 to go to the near face at 10 - 0.5 = 9.5. At speed 30 that takes about
    // 0.18 s, inside the 0.3 s run.
    w.engine.Instantiate(w.EnemyBulletTemplate(0, 30), {0, 1.4f, 4}, Quaternion::identity());
    w.RunFor(0.3);
    const Vector3 face{0, 1.4f, 9.5f};
    EXPECT_EQ(FeedbackWorld::EmittedNear(*w.pool->dust, face, 0.3f), c.shown == Shown::Dust);
    EXPECT_EQ(FeedbackWorld::EmittedNear(*w.pool->sparks, face, 0.3f), c.shown == Shown::Sparks);
    EXPECT_EQ(FeedbackWorld::EmittedNear(*w.pool->blood, face, 0.3f), c.shown == Shown::Blood);
    if (flash) {
      // Lit up for a moment in the flash material, then its own again.
      flash->Flash();
      // This compares the material pointers, so the flash must swap the material and later put the
      // same one back, not an equal copy.
      EXPECT_NE(look.sharedMaterials.front(), material);
      w.RunFor(0.2);
      EXPECT_FALSE(flash->flashing());
      EXPECT_EQ(look.sharedMaterials.front(), material);
    }
  }
}

TEST(PlayerHits, TheGunShowsAMarkerPerHitAndAKillNoticeOnce) {
  FeedbackWorld w;
  w.Step();
  EnemyController& soldier = w.Soldier({0, 0, 30}, 14);
  w.Step();
  GameObject& body = soldier.gameObject();
  // Damage goes first, so the effects see the soldier as the hit left it. The killing hit must
  // still be marked although the soldier is already dead by then, while a later hit on the body
  // must not be.
  auto hit = [&] {
    w.gunDamage->OnParticleCollision(body);
    w.gunEffects->OnParticleCollision(body);
  };
  hit();  // 14 -> 7
  EXPECT_TRUE(w.hud->hitMarkerShown());
  w.Step();
  // The notice is read after a step, whereas the marker shows within the hit itself.
  EXPECT_EQ(w.killText->color.a, 0.0f) << "no notice for a wound";
  w.RunFor(0.5);
  EXPECT_FALSE(w.hud->hitMarkerShown());

  hit();  // 7 -> 0: the kill
  EXPECT_TRUE(w.hud->hitMarkerShown());
  w.Step();
  EXPECT_EQ(w.killText->text, "ENEMY DOWN");
  EXPECT_GT(w.killText->color.a, 0.5f);
  // The kill's own marker has to run out first, or the next check couldn't tell it from one raised
  // by the body.
  w.RunFor(0.5);

  hit();  // the body again, during its 2 s death delay
  EXPECT_FALSE(w.hud->hitMarkerShown()) << "a body takes no marker";
  // The soldier is removed during this wait, so `hit` and `body` must not be used after it.
  w.RunFor(2.0);
  EXPECT_EQ(w.killText->color.a, 0.0f) << "the notice is gone";

  // Ground takes no marker either.
  GameObject& wall = w.Wall("Wall", {0, 1, 10}, {2, 2, 1});
  w.gunEffects->OnParticleCollision(wall);
  EXPECT_FALSE(w.hud->hitMarkerShown());
}

// A marker only where the weapon deals damage (the damage table by tag).
TEST(PlayerHits, TheMarkerShowsOnlyWhereTheShotHurts) {
  enum class Kind { Soldier, Gunner, Car, ArmouredCar, Container, Wall };
  struct Case {
    const char* what;
    Kind kind;
    bool byMissile;
    bool marked;
  };
  // No single clue settles these rows. Soldier and gun post share the tag Enemy and differ by
  // component. Car and container share the component and differ by tag, which matters for the
  // missile. The armoured car differs from the plain one only in its armour value, which stops the
  // gun but not the missile.
  const std::vector<Case> cases = {
      {"gun on a soldier", Kind::Soldier, false, true},   {"missile on a soldier", Kind::Soldier, true, true},
      {"gun on a car", Kind::Car, false, true},           {"missile on a car", Kind::Car, true, true},
      {"gun on a container", Kind::Container, false, true}, {"missile on a container", Kind::Container, true, false},
      {"gun on a gun post", Kind::Gunner, false, false},  {"gun on a wall", Kind::Wall, false, false},
      {"gun on armour", Kind::ArmouredCar, false, false}, {"missile on armour", Kind::ArmouredCar, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FeedbackWorld w;
    w.Step();
    GameObject& target = w.engine.CreateObject("Target");
    target.transform().SetPosition({0, 0, 10});
    target.AddComponent<BoxCollider>();
    if (c.kind == Kind::Soldier) {
      target.SetTag("Enemy");
      auto& e = target.AddComponent<EnemyController>();
      e.target = w.character->transform();
      e.bullet = w.ShotTemplate();
      e.bulletSpawnLocation = target.transform();
      e.enemyHealth = 1000;
    } else if (c.kind == Kind::Gunner) {
      target.SetTag("Enemy");
      target.AddComponent<EnemyFireGrounded>().enemyHealth = 1000;
    } else if (c.kind == Kind::Car || c.kind == Kind::Container) {
      target.SetTag(c.kind == Kind::Car ? "car" : "container");
      target.AddComponent<CarDamage>().health = 1000;
    } else if (c.kind == Kind::ArmouredCar) {
      target.SetTag("car");
      auto& armour = target.AddComponent<CarDamage>();
      armour.health = 1000;
      armour.armour = 50;
    }
    if (c.byMissile) {
      GameObject& missile = w.engine.CreateObject("Missile");
      missile.transform().SetPosition({0, 0, 9});
      missile.AddComponent<Shot>().fromPlayer = true;
      // The collision is made by hand with just the object and its transform, so the handler has
      // to decide on those alone.
      Collision hit;
      hit.gameObject = &target;
      hit.transform = &target.transform();
      missile.GetComponent<Shot>()->OnCollisionEnter(hit);
    } else {
      // Only the effects handler runs here and no damage is dealt, so the marker must follow from
      // what the target is and not from health it lost.
      w.gunEffects->OnParticleCollision(target);
    }
    EXPECT_EQ(w.hud->hitMarkerShown(), c.marked);
  }
}

TEST(DamageEdge, TheEdgeIsOnTheShootersSide) {
  struct Case {
    const char* side;
    Vector3 shooter;  // camera at the origin looking along +z
    float left, right, top, bottom;
  };
  // The direction to the shooter is flattened, normalised and split along the camera's forward and
  // right, and the opposite edge stays at 0. For (10, 0, 10) both parts are 10 / 14.142 = 0.7071.
  // The shooter ahead at height 5 must still give exactly 1 under a camera tilted down, so height
  // plays no part.
  const std::vector<Case> cases = {
      {"ahead", {0, 5, 20}, 0, 0, 1, 0},      {"behind", {0, 0, -20}, 0, 0, 0, 1},
      {"left", {-20, 0, 0}, 1, 0, 0, 0},      {"right", {20, 0, 0}, 0, 1, 0, 0},
      {"ahead right", {10, 0, 10}, 0, 0.7071f, 0.7071f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const CombatHud::Edges e = CombatHud::EdgesFor(c.shooter, {0, 0, 0}, {0, -0.3f, 1});
    EXPECT_NEAR(e.left, c.left, 1e-3f);
    EXPECT_NEAR(e.right, c.right, 1e-3f);
    EXPECT_NEAR(e.top, c.top, 1e-3f);
    EXPECT_NEAR(e.bottom, c.bottom, 1e-3f);
  }
}

TEST(DamageEdge, ABulletFromTheRightReddensTheRightEdgeForAMoment) {
  FeedbackWorld w;
  // Unrotated, the camera looks along +z with +x on its right, so a bullet coming from x = 12
  // counts as from the right.
  w.camObject->transform().SetPositionAndRotation({0, 2, -6}, Quaternion::identity());
  w.Step();
  // From the right of the view, flying left into the player.
  w.engine.Instantiate(w.EnemyBulletTemplate(0, 30), {12, 1.2f, 0}, Quaternion::Euler(0, -90, 0));
  // The flight takes about 0.4 s at speed 30, which leaves the edge about 0.2 s old and still
  // visible when read.
  w.RunFor(0.6);
  // The drop from 100 to 95 proves that the bullet hit; without it the edges would say nothing.
  ASSERT_FLOAT_EQ(w.player->playerHealth, 95);
  CombatHud::Edges e = w.hud->damageEdges();
  EXPECT_GT(e.right, 0.2f);
  EXPECT_EQ(e.left, 0.0f);
  w.RunFor(0.8);
  e = w.hud->damageEdges();
  EXPECT_EQ(e.right, 0.0f) << "gone after a moment";

  // Damage with no shot seen (a missile, a fall) reddens every edge.
  w.player->ReducePlayerHealth(5);
  w.Step();
  // The earlier bullet's direction must be forgotten by now, or this loss would redden the right
  // edge alone.
  e = w.hud->damageEdges();
  EXPECT_GT(e.left, 0.0f);
  EXPECT_GT(e.right, 0.0f);
  EXPECT_GT(e.top, 0.0f);
  EXPECT_GT(e.bottom, 0.0f);
}

TEST(CrossHair, FadesInOverTheSecondAimModeIgnoresLook) {
  FeedbackWorld w;
  Image& image = *w.crossHair->GetComponent<Image>();
  // Set before the first step, this is the full opacity the fade scales and has to return to.
  image.color.a = 0.8f;
  w.Step();
  w.PressAimToggle();
  w.Step();
  EXPECT_NEAR(w.hud->crossHairAlpha(), 0.15f, 0.03f);
  w.RunFor(0.5);
  // The fade runs linearly from 0.15 to 1 in one second, so halfway it is 0.15 + 0.85 * 0.5 =
  // 0.575. The tolerance covers the extra frame already stepped. The image then stands near 0.8 *
  // 0.575 = 0.46.
  EXPECT_NEAR(w.hud->crossHairAlpha(), 0.575f, 0.03f);
  EXPECT_NEAR(image.color.a, 0.8f * w.hud->crossHairAlpha(), 1e-4f);
  // This brings the total to 1.1 s, past the end of the fade, so the values must have settled
  // exactly.
  w.RunFor(0.6);
  EXPECT_FLOAT_EQ(w.hud->crossHairAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(image.color.a, 0.8f);
  // Each entry into aim mode fades in again.
  w.PressAimToggle();
  // Each toggle gets its own step, so that leaving and entering again are seen as two changes.
  w.Step();
  w.PressAimToggle();
  w.Step();
  // A fade that wasn't restarted would still read 1 here, while a new one is just above 0.15.
  EXPECT_LT(w.hud->crossHairAlpha(), 0.2f);
}

}  // namespace
}  // namespace combattest
