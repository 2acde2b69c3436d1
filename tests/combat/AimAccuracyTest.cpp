// Aimed gunfire with the shipped character: the cross-hair ray rests on a
// container 18 m ahead with a wall behind it, and the bullets must land where
// the cross-hair shows at any frame rate, not only when every frame has a
// physics step.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"
#include "platform/scene/SceneLoader.h"

namespace combattest {
namespace {

// The aim camera's anchor is 1.6 m behind the character, so the container's
// near face (z = 21 - 3) is 18 m from the character and ~19.6 m from the camera.
const char* kRange = R"({"name": "AimRange", "objects": [
  {"include": "templates/Combat.json"},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -6], "components": [
    {"class": "Camera"}, {"class": "TouchLook"},
    {"class": "SmoothFollow", "fields": {"target": "@/player/PlayerCharacter", "distance": 6, "height": 3}},
    {"class": "SmoothMouseLook", "enabled": false},
    {"class": "ShakeObject"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "player", "children": [{"template": "PlayerCharacter", "name": "PlayerCharacter"}]},
  {"name": "Target", "children": [{"template": "Container", "name": "Container1", "position": [0.55, 0, 21]}]},
  {"name": "BackWall", "position": [0, 5, 40], "components": [{"class": "BoxCollider", "fields": {"size": [60, 10, 1]}}]},
  {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"include": "ui/OnFootControls.json"},
    {"name": "HealthBar", "components": [{"class": "RectTransform"},
      {"class": "Slider", "fields": {"maxValue": 100, "value": 100, "interactable": false}}]}]}
 ]})";

struct Range {
  Engine engine;
  std::unique_ptr<Store> store;
  SceneLoadResult result;
  PlayerController* player = nullptr;
  CarDamage* container = nullptr;
  ParticleSystem* gun = nullptr;
  int shots = 0;

  Range() {
    Log::Clear();
    Log::SetEcho(false);
    VirtualInput::ResetAll();
    store = std::make_unique<Store>((std::filesystem::temp_directory_path() /
                                     ("combat-aim-" + std::to_string(::getpid()) + ".json")).string());
    Store::SetCurrent(store.get());
    GameObject& hub = engine.CreateObject("Hub");
    hub.SetActive(false);
    GameManager& gm = hub.AddComponent<GameManager>();
    GameManager::instance = &gm;
    result = LoadSceneText(engine, kRange, "AimRange.json", AssetsDir());
    if (!result.ok) return;
    gm.activePlayer = *engine.FindByPath("player/PlayerCharacter");
    engine.FindByPath("Canvas/CommonControl")->SetActive(true);
    engine.FindByPath("Canvas/WeaponControls")->SetActive(true);
    player = engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>().get();
    container = engine.FindByPath("Target/Container1")->GetComponent<CarDamage>().get();
    container->health = 10000;  // never explodes: every hit stays countable
    gun = player->bullets.get();
  }
  ~Range() {
    GameManager::instance.Reset();
    Store::SetCurrent(nullptr);
    VirtualInput::ResetAll();
  }
  void RunFor(double seconds, double frame) {
    const double end = engine.time() + seconds - 1e-6;
    while (engine.time() < end) {
      const int before = gun->particleCount();
      engine.Step(frame);
      // Bullets are born in the late step and live far longer than a frame
      // unless they hit at once, so growth counts shots closely enough.
      shots += std::max(0, gun->particleCount() - before);
    }
  }
};

// `phase` shifts the first shot by whole frames: at 60 fps one frame in six
// has no physics step, and a bullet born in it must aim as well as any other.
struct AimCase {
  const char* name;
  double frame;
  float yaw;
  int phase;
};

class AimAccuracy : public ::testing::TestWithParam<AimCase> {};

TEST_P(AimAccuracy, NearlyEveryBulletHitsTheContainerUnderTheCrossHair) {
  const AimCase c = GetParam();
  Range r;
  ASSERT_TRUE(r.result.ok) << r.result.error;
  {
    Transform& pc = r.player->transform();
    pc.SetRotation(Quaternion::Euler(0, c.yaw, 0));
    Transform& box = r.container->transform();
    box.SetPositionAndRotation(pc.TransformPoint({0.55f, 0, 21}), Quaternion::Euler(0, c.yaw, 0));
    Transform& cam = r.engine.FindByPath("Main Camera")->transform();
    cam.SetPositionAndRotation(pc.TransformPoint({0, 3, -6}), Quaternion::Euler(0, c.yaw, 0));
  }
  r.RunFor(0.5, c.frame);
  r.player->GroundShootingMode();
  r.RunFor(1.2, c.frame);
  for (int k = 0; k < c.phase; ++k) r.engine.Step(c.frame);
  ASSERT_TRUE(r.player->hit.gameObject()) << "the aim ray rests on something";
  ASSERT_EQ(r.player->hit.gameObject(), &r.container->gameObject()) << "the cross-hair is on the container";
  const float damage = r.player->bullets->GetComponent<BulletScript>()->damage;

  VirtualInput::SetButtonDown("FireBullets");
  r.RunFor(2.0, c.frame);
  VirtualInput::SetButtonUp("FireBullets");
  r.RunFor(0.5, c.frame);

  const float dealt = 10000 - r.container->health;
  const int fired = static_cast<int>(std::lround(2.0 * r.player->fireRate));
  EXPECT_GE(r.shots, fired - 1);
  EXPECT_GE(dealt, damage * static_cast<float>(fired - 1)) << "shots fired: " << r.shots;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AimAccuracy,
                         ::testing::Values(AimCase{"fps60", 1.0 / 60, 0, 0}, AimCase{"fps60phase1", 1.0 / 60, 0, 1},
                                           AimCase{"fps60phase2", 1.0 / 60, 0, 2}, AimCase{"fps60phase3", 1.0 / 60, 0, 3},
                                           AimCase{"fps60phase4", 1.0 / 60, 0, 4}, AimCase{"fps60phase5", 1.0 / 60, 0, 5},
                                           AimCase{"fps30", 1.0 / 30, 0, 0}, AimCase{"fps30phase1", 1.0 / 30, 0, 1},
                                           AimCase{"fps60turned", 1.0 / 60, 37, 0}, AimCase{"fps30turned", 1.0 / 30, 37, 0},
                                           AimCase{"fps45", 1.0 / 45, 0, 0}, AimCase{"fps144", 1.0 / 144, 0, 0}),
                         [](const ::testing::TestParamInfo<AimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace combattest
