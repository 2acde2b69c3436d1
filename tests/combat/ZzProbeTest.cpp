/*
 * Plays the on-foot scene and prints positions to be read by eye; beyond the scene loading,
 * nothing is asserted. Three runs of 240 frames follow one another: standing, walking forward, and
 * after a hit of 1000, with a line every 30 frames. The store and the game manager must be in
 * place before the scene is loaded.
 */
#include <gtest/gtest.h>
#include "combat/CombatWorld.h"
#include "platform/scene/SceneLoader.h"
namespace combattest { namespace {
TEST(Probe, FollowInContent) {
  Engine engine;
  Log::SetEcho(false);
  auto store = std::make_unique<Store>((std::filesystem::temp_directory_path() / "probe.json").string());
  Store::SetCurrent(store.get());
  GameObject& hub = engine.CreateObject("Hub"); hub.SetActive(false);
  // The hub is inactive, so the instance is set by hand.
  auto* gm = &hub.AddComponent<GameManager>(); GameManager::instance = gm;
  auto r = LoadSceneFile(engine, std::string(GAME_SOURCE_DIR) + "/tests/data/combat/OnFoot.json");
  ASSERT_TRUE(r.ok) << r.error;
  gm->activePlayer = *engine.FindByPath("player/PlayerCharacter");
  Transform& cam = engine.FindByPath("Main Camera")->transform();
  Transform& ch = engine.FindByPath("player/PlayerCharacter")->transform();
  for (int i = 0; i < 240; ++i) { engine.Step(kFrame);
    // The distance leaves out height.
    if (i % 30 == 0) { Vector3 d = cam.position() - ch.position(); printf("t=%d cam %f %f %f  dist %f\n", i, cam.position().x, cam.position().y, cam.position().z, Vector3(d.x,0,d.z).magnitude()); } }
  VirtualInput::SetAxis("Vertical", 1);
  for (int i = 0; i < 240; ++i) { engine.Step(kFrame);
    if (i % 30 == 0) { Vector3 d = cam.position() - ch.position(); printf("walk t=%d ch %f %f %f cam %f %f %f  dist %f\n", i, ch.position().x, ch.position().y, ch.position().z, cam.position().x, cam.position().y, cam.position().z, Vector3(d.x,0,d.z).magnitude()); } }
  auto pc = engine.FindByPath("player/PlayerCharacter")->GetComponent<PlayerController>();
  pc->ReducePlayerHealth(1000);
  for (int i = 0; i < 240; ++i) { engine.Step(kFrame);
    if (i % 30 == 0) { printf("dead t=%d ch %f %f %f\n", i, ch.position().x, ch.position().y, ch.position().z); } }
  // These statics refer to locals that end with this test.
  GameManager::instance.Reset(); Store::SetCurrent(nullptr); VirtualInput::ResetAll();
}
}}
