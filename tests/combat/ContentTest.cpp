// The combat scene content as shipped: the templates and the on-foot controls
// load into a small fixture scene, the aim toggle works through its on-screen
// button, and aimed gunfire clears a soldier standing in front of the player.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"
#include "platform/input/InputBindings.h"
#include "platform/scene/SceneLoader.h"
#include "platform/render/Window.h"
#include "platform/ui/PointerRouter.h"
#include "support/Display.h"

namespace combattest {
namespace {

struct ContentWorld {
  Engine engine;
  GameManager* gm = nullptr;
  std::unique_ptr<Store> store;
  SceneLoadResult result;
  ContentWorld() {
    Log::Clear();
    VirtualInput::ResetAll();
    store = std::make_unique<Store>((std::filesystem::temp_directory_path() /
                                     ("combat-content-" + std::to_string(::getpid()) + ".json")).string());
    Store::SetCurrent(store.get());
    store->SetInt("BazookaUpgraded", 1);
    GameObject& hub = engine.CreateObject("Hub");
    hub.SetActive(false);
    gm = &hub.AddComponent<GameManager>();
    GameManager::instance = gm;
    result = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/combat/OnFoot.json");
    if (!result.ok) return;
    gm->activePlayer = *engine.FindByPath("player/PlayerCharacter");
    engine.FindByPath("Canvas/CommonControl")->SetActive(true);
    engine.FindByPath("Canvas/WeaponControls")->SetActive(true);
  }
  ~ContentWorld() {
    GameManager::instance.Reset();
    Store::SetCurrent(nullptr);
    VirtualInput::ResetAll();
  }
  void RunFor(double s) {
    const double end = engine.time() + s - 1e-6;
    while (engine.time() < end) engine.Step(kFrame);
  }
};

TEST(CombatContent, TemplatesAndControlsLoadAndTheAimButtonToggles) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  for (const char* name : {"PlayerCharacter", "EnemySoldier", "EnemyGunner", "EnemyCar", "Container", "Explosion",
                           "Blast", "HitFx", "Missile", "EnemyBullet"})
    EXPECT_NE(w.engine.FindTemplate(name), nullptr) << name;
  w.RunFor(0.5);
  EXPECT_FALSE(Log::Contains("reference is not set")) << "every scene reference resolves";
  auto player = w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  ASSERT_TRUE(player);
  // Placed enemies name no target: they take the scene's character, not the
  // template it was copied from.
  EXPECT_EQ(w.engine.FindByPath("Enemies/Soldier1")->GetComponent<EnemyController>()->target.get(),
            &player->transform());
  EXPECT_EQ(w.engine.FindByPath("Enemies/Gunner1")->GetComponent<EnemyFireGrounded>()->target.get(),
            &player->transform());
  ASSERT_TRUE(PointerRouter::ScriptClickPath("Canvas/WeaponControls/fireModeBtn"));
  w.RunFor(0.1);
  EXPECT_TRUE(player->shootingMode);
  EXPECT_TRUE(w.engine.FindByPath("Canvas/WeaponControls/touchPannal")->activeSelf());
  EXPECT_TRUE(w.engine.FindByPath("Canvas/WeaponControls/MissileBtn")->activeSelf());
  ASSERT_TRUE(PointerRouter::ScriptClickPath("Canvas/WeaponControls/fireModeBtn"));
  w.RunFor(0.1);
  EXPECT_FALSE(player->shootingMode);
}

// The desktop's aim key clicks the aim toggle, so it works exactly while the
// button is shown (weapon controls up) and does nothing while it is hidden.
TEST(CombatContent, TheAimKeyTogglesAimModeOnlyWhileTheButtonIsShown) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  w.RunFor(0.5);
  auto player = w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  // A hand on the name bound to the aim button, as its key would be.
  auto pressAim = [&] {
    InputBindings::Hold("Aim", true);
    w.engine.Step(kFrame);
    InputBindings::Hold("Aim", false);
    w.engine.Step(kFrame);
  };
  pressAim();
  EXPECT_TRUE(player->shootingMode);
  pressAim();
  EXPECT_FALSE(player->shootingMode);
  w.engine.FindByPath("Canvas/WeaponControls")->SetActive(false);
  pressAim();
  EXPECT_FALSE(player->shootingMode) << "hidden controls, no toggle";
}

TEST(CombatContent, AimedGunfireClearsASoldier) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  w.RunFor(0.5);
  auto player = w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  Ref<GameObject> soldier(w.engine.FindByPath("Enemies/Soldier1"));
  ASSERT_TRUE(soldier);
  player->GroundShootingMode();
  w.RunFor(1.2);
  VirtualInput::SetButtonDown("FireBullets");
  w.RunFor(8);
  VirtualInput::SetButtonUp("FireBullets");
  w.RunFor(2.5);
  EXPECT_FALSE(soldier) << "the killed soldier is removed";
  const FieldInfo* parentField = w.gm->classInfo().FindField("deadEnemyParent");
  ASSERT_NE(parentField, nullptr);
  EXPECT_EQ(static_cast<Ref<Transform>*>(parentField->address(*w.gm))->get(), &w.engine.FindByPath("Enemies")->transform())
      << "the kill was reported with its group";
  EXPECT_LT(player->playerHealth, 100) << "the soldier fired back";
  EXPECT_TRUE(player->deadOnce);
}

TEST(CombatContent, DraggingOverTheTouchPanelTurnsTheAimCamera) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  w.RunFor(0.5);
  auto player = w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  player->GroundShootingMode();
  w.RunFor(1.2);
  Transform& cam = w.engine.FindByPath("Main Camera")->transform();
  const float yaw = cam.eulerAngles().y;
  PointerRouter::ScriptDrag({1000, 360}, {200, 0});
  w.RunFor(1.0);
  EXPECT_GT(Mathf::DeltaAngle(yaw, cam.eulerAngles().y), 5) << "dragging right turns right";
  EXPECT_NEAR(w.engine.FindByPath("player/PlayerCharacter")->transform().eulerAngles().y, cam.eulerAngles().y, 0.5f)
      << "the body faces the camera heading";
  PointerRouter::ScriptDrag({300, 400}, {200, 0});  // over the movement stick side: no look
  const float yaw2 = cam.eulerAngles().y;
  w.RunFor(1.0);
  EXPECT_NEAR(Mathf::DeltaAngle(yaw2, cam.eulerAngles().y), 0, 0.5f);
}

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

// A hidden window for the tests that look at drawn pixels; empty, or why
// there is none.
std::string OpenHiddenWindow(Engine& engine, const char* title) {
  if (!testsupport::HaveDisplay()) return testsupport::kNoDisplay;
  WindowOptions o;
  o.title = title;
  o.hidden = true;
  o.vsync = false;
  return Window::Open(engine, o) ? "" : "no GL context here";
}

// The character walks at half stick and runs at full stick, each with its
// clip's own speed.
TEST(CombatContent, HalfStickWalksAndFullStickRuns) {
  struct Case {
    float stick;
    float minSpeed, maxSpeed;  // m/s
  };
  const std::vector<Case> cases = {{0.5f, 1.2f, 1.8f}, {1.0f, 3.6f, 4.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    ContentWorld w;
    ASSERT_TRUE(w.result.ok) << w.result.error;
    w.RunFor(0.5);
    Transform& body = w.engine.FindByPath("player/PlayerCharacter")->transform();
    VirtualInput::SetAxis("Vertical", c.stick);
    w.RunFor(1.0);
    const Vector3 from = body.position();
    w.RunFor(2.0);
    const float speed = (Flat(body.position()) - Flat(from)).magnitude() / 2.0f;
    EXPECT_GE(speed, c.minSpeed);
    EXPECT_LE(speed, c.maxSpeed);
    VirtualInput::SetAxis("Vertical", 0);
  }
}

// A tap of the stick turns the character, not the view; holding a heading
// brings the view round behind it, gradually.
TEST(CombatContent, ATapDoesNotSwingTheViewButAHeldTurnDoes) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  w.RunFor(1.0);
  Transform& cam = w.engine.FindByPath("Main Camera")->transform();
  Transform& body = w.engine.FindByPath("player/PlayerCharacter")->transform();
  const float start = cam.eulerAngles().y;
  VirtualInput::SetAxis("Horizontal", 1);
  w.RunFor(0.25);
  VirtualInput::SetAxis("Horizontal", 0);
  w.RunFor(2.0);
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(start, body.eulerAngles().y)), 20) << "the character turned";
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(start, cam.eulerAngles().y)), 3) << "the view stayed";

  VirtualInput::SetAxis("Horizontal", 1);
  VirtualInput::SetAxis("Vertical", 1);
  float last = cam.eulerAngles().y, fastest = 0;
  for (int i = 0; i < 180; ++i) {
    w.engine.Step(kFrame);
    fastest = std::max(fastest, std::fabs(Mathf::DeltaAngle(last, cam.eulerAngles().y)) / static_cast<float>(kFrame));
    last = cam.eulerAngles().y;
  }
  VirtualInput::SetAxis("Horizontal", 0);
  VirtualInput::SetAxis("Vertical", 0);
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(start, cam.eulerAngles().y)), 45) << "a held turn brings the view round";
  EXPECT_LT(fastest, 150) << "degrees per second: the view turns, it does not swing";
}

// Damage shows on the screen as a red edge that fades: drawn, not only
// computed. Without a shooter seen, every edge reddens.
TEST(CombatContent, DamageReddensTheScreenEdge) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  if (const std::string why = OpenHiddenWindow(w.engine, "damage edge"); !why.empty()) GTEST_SKIP() << why;
  // Redness of the middle of the left edge, and of the screen's centre.
  auto redness = [&](int x, int y) {
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(Window::ReadPixels(rgba, width, height));
    if (rgba.empty()) return 0;
    const int px = x < 0 ? width + x : x, py = y < 0 ? height / 2 : y;
    const unsigned char* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    return static_cast<int>(p[0]) - (static_cast<int>(p[1]) + static_cast<int>(p[2])) / 2;
  };
  w.RunFor(0.5);
  const int before = redness(2, -1);
  w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>()->ReducePlayerHealth(10);
  w.RunFor(0.1);
  EXPECT_GT(redness(2, -1) - before, 40) << "the left edge reddens";
  EXPECT_GT(redness(-3, -1) - before, 40) << "the right edge too";
  w.RunFor(1.0);
  EXPECT_LT(redness(2, -1) - before, 5) << "and fades";
  Window::Close();
}

// Aim mode as the player sees it; writes the frame for a look by eye.
TEST(CombatContent, AimModeScreenshot) {
  ContentWorld w;
  ASSERT_TRUE(w.result.ok) << w.result.error;
  if (const std::string why = OpenHiddenWindow(w.engine, "combat aim"); !why.empty()) GTEST_SKIP() << why;
  w.RunFor(0.5);
  w.engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>()->GroundShootingMode();
  w.RunFor(1.2);
  VirtualInput::SetButtonDown("FireBullets");
  w.RunFor(0.5);
  const std::string path = (std::filesystem::temp_directory_path() / "combat_aim.png").string();
  EXPECT_TRUE(Window::SaveScreenshot(path));
  Window::Close();
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace combattest
