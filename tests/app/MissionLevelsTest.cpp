// The depot, farm, coast and pass missions (level indices 1 to 4) as shipped:
// the bot wins each from the store a player would have by then, completing
// the chain in its order with time to spare; the farm's weapons stay off
// until its rifle; the armoury's bazooka offer over balances and answers;
// and, over all ten level files, distinct maps, markers on what is to be
// reached and objective lines that fit the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/GamePlayRun.h"
#include "combat/BulletScript.h"
#include "combat/CarDamage.h"
#include "combat/EnemyController.h"
#include "combat/PlayerController.h"
#include "mission/BriefcasePickup.h"
#include "mission/GameManager.h"
#include "mission/LevelObjectives.h"
#include "mission/ObjectiveText.h"
#include "mission/PickUpAllies.h"
#include "mission/WeaponPickUp.h"
#include "platform/core/Assets.h"
#include "platform/core/Time.h"
#include "platform/input/InputBindings.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/LevelLook.h"
#include "ui/ObjectiveLabel.h"

namespace {

using namespace eng;
using namespace game;
using apptest::FreshDir;
using apptest::GamePlayRun;

// What a later run would read back from the store file.
int OnDisk(const std::filesystem::path& path, const std::string& key) {
  const auto copy = path.string() + ".reread";
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  if (!std::filesystem::exists(path)) return 0;
  std::filesystem::copy_file(path, copy, ec);
  return Store(copy).GetInt(key);
}

std::string LevelPath(int index) { return "Levels/Level" + std::to_string(index + 1); }

// A store as a player has it after winning levels 0 to `wonUpTo` in order
// (buying the bazooka on index 4 on the way).
void WonInOrder(Store& store, int wonUpTo) {
  static const int kRewards[] = {10000, 15000, 15000, 20000, 20000};
  int coins = 0;
  for (int i = 0; i <= wonUpTo; ++i) coins += kRewards[i] - (i == 4 ? 30000 : 0);
  store.SetInt("Coins", coins);
  store.SetInt("UnlockLevels", wonUpTo + 1);
  store.SetInt("showHelp", 1);
  store.SetInt("GameStarted", 1);
  if (wonUpTo >= 4) store.SetInt("BazookaUpgraded", 1);
}

// What an objective asks for, told by what it holds.
std::string KindOf(const GameObject& objective) {
  if (objective.GetComponentInChildren<WeaponPickUp>(true)) return "pick up";
  if (objective.GetComponentInChildren<PickUpAllies>(true)) return "rescue";
  if (objective.GetComponentInChildren<EnemyController>(true) || objective.GetComponentInChildren<CarDamage>(true))
    return "destroy";
  if (objective.GetComponentInChildren<BriefcasePickup>(true)) return "reach";
  return "board";  // a spot that the boarding completes
}

struct ChainRecord {
  std::vector<std::string> activated;  // objective names in the order they became active
  std::set<std::string> kinds;         // what the objectives ask for, read before the start
};

// The bot plays `level`; every frame the active objective is noted.
std::string BotPlays(GamePlayRun& run, int level, ChainRecord& chain) {
  EXPECT_TRUE(run.Load(level).ok);
  if (GameObject* root = run.Find(LevelPath(level)))
    for (const auto& o : root->GetComponent<LevelObjectives>()->Objectives) chain.kinds.insert(KindOf(*o));
  std::string error;
  EXPECT_TRUE(Autoplay::Attach(run.engine, level, error)) << error;
  while (!Autoplay::finished() && run.engine.unscaledTime() < 600) {
    run.Frames(1);
    auto gm = GameManager::instance;
    if (!gm || !gm->activeObjective) continue;
    const std::string name = gm->activeObjective->name();
    if (gm->activeObjective->activeInHierarchy() && (chain.activated.empty() || chain.activated.back() != name))
      chain.activated.push_back(name);
  }
  EXPECT_TRUE(Autoplay::finished());
  return Autoplay::resultLine();
}

TEST(MissionLevels, TheBotWinsEachInOrderWithAQuarterOfItsTimeLeft) {
  const auto storePath = FreshDir() / "store.json";
  {
    Store s(storePath.string());
    WonInOrder(s, 0);
    ASSERT_TRUE(s.Save());
  }
  struct Case {
    int level;
    int coinsAfter;
  };
  // 10000 after index 0; each win pays its reward, index 4 after the 30000 bazooka.
  const Case cases[] = {{1, 25000}, {2, 40000}, {3, 60000}, {4, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.level));
    GamePlayRun run(storePath);
    ChainRecord chain;
    const std::string line = BotPlays(run, c.level, chain);
    EXPECT_EQ(line.rfind("won level " + std::to_string(c.level), 0), 0u) << line;
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    const auto& objectives = gm->activeLevel->GetComponent<LevelObjectives>()->Objectives;
    EXPECT_LE(Time::time(), 0.75 * gm->activeLevel->GetComponent<LevelObjectives>()->MissionTime)
        << "won in " << Time::time() << " s";
    // The chain as laid out in the level file: every entry became the active
    // one in turn, none skipped, and the last completed.
    std::vector<std::string> expected;
    for (const auto& o : objectives) expected.push_back(o ? o->name() : "?");
    EXPECT_GE(expected.size(), 4u);
    EXPECT_EQ(chain.activated, expected);
    EXPECT_GE(chain.kinds.size(), 2u) << "objectives of at least two kinds";
    EXPECT_EQ(gm->objCount, gm->objectiveLength());
    EXPECT_EQ(run.store.GetInt("Coins"), c.coinsAfter);
    EXPECT_EQ(OnDisk(storePath, "Coins"), c.coinsAfter) << "the win is on disk";
    EXPECT_EQ(run.store.GetInt("UnlockLevels"), c.level + 1);
    // The level's own light: the scene's sun took the level's look.
    if (auto look = gm->activeLevel->GetComponent<LevelLook>()) {
      ASSERT_NE(Light::main(), nullptr);
      EXPECT_FLOAT_EQ(Light::main()->color.g, look->sunColor.g);
      EXPECT_FLOAT_EQ(RenderSettings::current()->skyColor.b, look->skyColor.b);
    } else {
      ADD_FAILURE() << "no look of its own";
    }
    if (c.level == 3) {
      // Driven up the coast and finished on foot at the lighthouse.
      EXPECT_EQ(gm->activePlayer.get(), run.Find("player/PlayerCharacter"));
      GameObject* car = run.Find("Levels/Level4/Car");
      ASSERT_NE(car, nullptr);
      EXPECT_TRUE(car->activeSelf()) << "the car was left at the roadblock, not lost in the sea";
      EXPECT_GT(car->transform().position().z, 180.0f);
    }
    if (c.level == 4) {
      EXPECT_EQ(OnDisk(storePath, "BazookaUpgraded"), 1);
    }
  }
}

// Stands the on-foot character on a spot, as walking there would.
void StandAt(GamePlayRun& run, const std::string& path) {
  GameObject* spot = run.Find(path);
  ASSERT_NE(spot, nullptr) << path;
  GameObject* character = run.Find("player/PlayerCharacter");
  const Vector3 at = spot->transform().position();
  character->transform().SetPosition({at.x, at.y + 0.1f, at.z});
  run.Frames(10);
}

// The depot's rifle: the sidearm's hits glance off the armoured fuel tanks,
// the rifle taken from its crate hits three times as hard and goes through.
TEST(MissionLevels, TheDepotsRifleGoesThroughTheTanksTheSidearmCannot) {
  GamePlayRun run(FreshDir() / "store.json");
  run.store.SetInt("showHelp", 1);
  ASSERT_TRUE(run.Load(1).ok);
  run.StartMission();
  PlayerController& pc = run.Find("player/PlayerCharacter")->GetComponent<PlayerController>().Checked();
  BulletScript& gun = pc.bullets->GetComponent<BulletScript>().Checked();
  CarDamage& tank = run.Find("Levels/Level2/DestroyContainers/FuelTankA")->GetComponent<CarDamage>().Checked();
  const float full = tank.health;
  const float sidearm = gun.damage;
  tank.ReduceCarHealth(sidearm);
  EXPECT_FLOAT_EQ(tank.health, full) << "the sidearm's hit glances off";
  const Vector3 gunScale = pc.gunMesh->transform().localScale();
  StandAt(run, "Levels/Level2/GetWeapon/Rifle");
  EXPECT_EQ(GameManager::instance->activeObjective->name(), "GateSentries") << "the rifle was taken";
  EXPECT_FLOAT_EQ(gun.damage, 3 * sidearm);
  EXPECT_GT(pc.gunMesh->transform().localScale().y, gunScale.y) << "a longer gun in the hands";
  tank.ReduceCarHealth(gun.damage);
  EXPECT_FLOAT_EQ(tank.health, full - gun.damage) << "the rifle's goes through";
}

// The farm starts unarmed: the fire key does nothing, nor does the aim
// toggle exist, until the rifle in the barn turns the weapon controls on.
TEST(MissionLevels, TheFarmsWeaponsWorkOnlyOnceItsRifleIsTaken) {
  GamePlayRun run(FreshDir() / "store.json");
  run.store.SetInt("showHelp", 1);
  ASSERT_TRUE(run.Load(2).ok);
  run.Frames(2);
  EXPECT_FALSE(run.Shown("Canvas/Objective/Bar")) << "no objective line over the briefing";
  run.StartMission();
  auto gm = GameManager::instance;
  ASSERT_TRUE(gm);
  PlayerController& pc = run.Find("player/PlayerCharacter")->GetComponent<PlayerController>().Checked();
  EXPECT_EQ(run.store.GetInt("ActivateWeaponControl"), 0);
  EXPECT_FALSE(run.Shown("Canvas/WeaponControls"));
  EXPECT_FALSE(run.Shown("Canvas/WeaponControls/fireModeBtn"));
  auto text = run.Find("Canvas/Objective/Bar/Text")->GetComponent<Text>();
  EXPECT_EQ(text->text, "1/5  Reach the barn by the west hedges");
  const long before = pc.bullets->emittedCount();
  InputBindings::Hold("FireBullets", true);
  run.Frames(60);
  InputBindings::Hold("FireBullets", false);
  run.Frames(2);
  EXPECT_EQ(pc.bullets->emittedCount(), before) << "no gun before the rifle";
  EXPECT_FALSE(pc.shootingMode);

  StandAt(run, "Levels/Level3/ReachBarn/BarnDoor");
  EXPECT_EQ(text->text, "2/5  Take the rifle in the barn");
  StandAt(run, "Levels/Level3/TakeRifle/Rifle");
  EXPECT_EQ(run.store.GetInt("ActivateWeaponControl"), 1);
  EXPECT_TRUE(run.Shown("Canvas/WeaponControls/fireModeBtn"));
  EXPECT_EQ(text->text, "3/5  Shoot the three camp guards");
  run.Click("Canvas/WeaponControls/fireModeBtn");
  run.Frames(70);  // the aim look settles in
  EXPECT_TRUE(pc.shootingMode);
  InputBindings::Hold("FireBullets", true);
  run.Frames(60);
  InputBindings::Hold("FireBullets", false);
  run.Frames(2);
  EXPECT_GT(pc.bullets->emittedCount(), before + 2) << "the rifle fires";
}

// The coast road's sea is deadly: a car driven off the shore into it is
// destroyed and the mission lost two seconds later.
TEST(MissionLevels, TheCoastRoadsCarIsLostInTheSea) {
  GamePlayRun run(FreshDir() / "store.json");
  ASSERT_TRUE(run.Load(3).ok);
  std::string error;
  ASSERT_TRUE(Autoplay::AttachRoute(run.engine, 3, R"(
click Canvas/HelpDialog/Box/HelpOkBtn ifshown
click Canvas/MissionDialog/Box/StartBtn
goto Levels/Level4/CarDoor 0.5
click Canvas/VehicleButtons/GetInVehicle
drive -70 30 2
end
)", error)) << error;
  GameObject* car = run.Find("Levels/Level4/Car");
  while (!Autoplay::finished() && run.engine.unscaledTime() < 120) run.Frames(10);
  auto gm = GameManager::instance;
  ASSERT_TRUE(gm);
  EXPECT_EQ(gm->outcome, 0);
  EXPECT_EQ(gm->lossCause, LossCause::Drowned);
  EXPECT_FALSE(car->activeSelf()) << "the car went down";
  EXPECT_LT(car->transform().position().x, -20.0f) << "off the shore";
}

// The armoury's offer, over balances and answers, from the pickup a player
// walks into: the price paid and saved at the press, the bazooka 4 s later;
// too few coins or a "no" lose the mission 2.5 s after the press.
TEST(MissionLevels, TheArmourysBazookaOfferOverBalancesAndAnswers) {
  struct Case {
    int coins;
    bool buy;
    bool bought;
  };
  const Case cases[] = {{29999, true, false}, {30000, true, true}, {50000, true, true},
                        {29999, false, false}, {30000, false, false}, {50000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + (c.buy ? " coins, buy" : " coins, decline"));
    const auto path = FreshDir() / "store.json";
    GamePlayRun run(path);
    WonInOrder(run.store, 3);
    run.store.SetInt("Coins", c.coins);
    ASSERT_TRUE(run.store.Save());
    ASSERT_TRUE(run.Load(4).ok);
    run.StartMission();
    auto gm = GameManager::instance;
    ASSERT_TRUE(gm);
    StandAt(run, "Levels/Level5/ReachCamp/CampGate");
    EXPECT_FALSE(run.Shown("Canvas/BazookaDialog"));
    StandAt(run, "Levels/Level5/TakeBazooka/Bazooka");
    ASSERT_TRUE(run.Shown("Canvas/BazookaDialog")) << "the pickup offers the bazooka";
    EXPECT_TRUE(run.Shown("Levels/Level5/TakeBazooka")) << "and completes nothing yet";
    const double pressed = run.engine.time();
    PointerRouter::ScriptClickPath(c.buy ? "Canvas/BazookaDialog/Box/BuyBtn" : "Canvas/BazookaDialog/Box/DontBuyBtn");
    run.Frames(2);
    const int left = c.bought ? c.coins - 30000 : c.coins;
    EXPECT_EQ(run.store.GetInt("Coins"), left);
    EXPECT_EQ(OnDisk(path, "Coins"), left) << "saved at once";
    EXPECT_EQ(run.Shown("Canvas/BazookaDialog/Box/CantBuyText"), c.buy && !c.bought);
    if (c.bought) {
      EXPECT_EQ(OnDisk(path, "BazookaPurchasePending"), 1);
      while (run.engine.time() < pressed + 3.9) run.Frames(1);
      EXPECT_EQ(run.store.GetInt("BazookaUpgraded"), 0);
      EXPECT_TRUE(run.Shown("Canvas/BazookaDialog"));
      EXPECT_EQ(gm->activeObjective->name(), "TakeBazooka");
      while (run.engine.time() < pressed + 4.1) run.Frames(1);
      EXPECT_EQ(OnDisk(path, "BazookaUpgraded"), 1) << "the bazooka 4 s after the press, saved";
      EXPECT_EQ(OnDisk(path, "BazookaPurchasePending"), 0);
      EXPECT_FALSE(run.Shown("Canvas/BazookaDialog"));
      EXPECT_EQ(gm->activeObjective->name(), "HalfTracks") << "the pickup's objective completed";
      run.Frames(5 * 60);
      EXPECT_EQ(gm->outcome, -1);
      // The missile button comes with aim mode from now on.
      run.Click("Canvas/WeaponControls/fireModeBtn");
      EXPECT_TRUE(run.Shown("Canvas/WeaponControls/MissileBtn"));
      continue;
    }
    while (run.engine.time() < pressed + 2.4) run.Frames(1);
    EXPECT_EQ(gm->outcome, -1);
    while (run.engine.time() < pressed + 2.6) run.Frames(1);
    EXPECT_EQ(gm->outcome, 0) << "lost 2.5 s after the press";
    EXPECT_TRUE(run.Shown("Canvas/LoseDialog"));
    run.Frames(1);
    EXPECT_FALSE(run.Shown("Canvas/Objective/Bar")) << "the objective line goes with the mission";
    EXPECT_EQ(OnDisk(path, "BazookaUpgraded"), 0);
    EXPECT_EQ(OnDisk(path, "Coins"), c.coins) << "nothing spent";
  }
}

// A bazooka paid for is never lost: a run that ends inside the 4 s (here the
// scene is simply replaced, as by a restart or a killed app) leaves it owed,
// and the next mission start hands it over; with it, the pickup asks nothing.
TEST(MissionLevels, ABazookaPaidForIsHandedOverEvenIfTheRunEndsFirst) {
  const auto path = FreshDir() / "store.json";
  {
    GamePlayRun run(path);
    WonInOrder(run.store, 3);
    ASSERT_TRUE(run.Load(4).ok);
    run.StartMission();
    StandAt(run, "Levels/Level5/ReachCamp/CampGate");
    StandAt(run, "Levels/Level5/TakeBazooka/Bazooka");
    run.Click("Canvas/BazookaDialog/Box/BuyBtn");
    run.Frames(60);
    EXPECT_EQ(OnDisk(path, "Coins"), 30000);
    EXPECT_EQ(OnDisk(path, "BazookaUpgraded"), 0);
  }  // the run ends 1 s into the purchase
  GamePlayRun run(path);
  EXPECT_EQ(run.store.GetInt("BazookaUpgraded"), 0);
  ASSERT_TRUE(run.Load(4).ok);
  run.StartMission();
  EXPECT_EQ(run.store.GetInt("BazookaUpgraded"), 1);
  EXPECT_EQ(OnDisk(path, "BazookaUpgraded"), 1);
  EXPECT_EQ(run.store.GetInt("Coins"), 30000) << "paid once";
  StandAt(run, "Levels/Level5/ReachCamp/CampGate");
  run.Frames(2);
  EXPECT_EQ(GameManager::instance->activeObjective->name(), "HalfTracks")
      << "the bought bazooka completes its pickup at once";
  EXPECT_FALSE(run.Shown("Canvas/BazookaDialog"));
}

// ---------------------------------------------------------------- level files

nlohmann::json ReadLevel(int n) {
  std::ifstream in(AssetsDir() + "/levels/Level" + std::to_string(n) + ".json");
  return nlohmann::json::parse(in);
}

// The scenery of a level file: every drawn piece of its environment by
// shape, size, material and place (to the metre), and its ground's heights.
void Scenery(const nlohmann::json& o, const std::string& at, std::set<std::string>& out) {
  std::string pos = at;
  if (auto p = o.find("position"); p != o.end() && p->is_array())
    for (const auto& v : *p) pos += "," + std::to_string(static_cast<int>(std::lround(v.get<double>())));
  if (auto comps = o.find("components"); comps != o.end())
    for (const auto& c : *comps) {
      if (c.value("class", "") != "MeshFilter" && c.value("class", "") != "MeshRenderer") continue;
      out.insert(c.value("class", "") + c["fields"].dump() + "@" + pos);
    }
  if (auto kids = o.find("children"); kids != o.end())
    for (const auto& k : *kids) Scenery(k, pos + "/", out);
}

TEST(LevelFiles, NoTwoLevelsDescribeTheSameMap) {
  std::vector<std::set<std::string>> maps;
  std::vector<std::string> looks;
  for (int n = 1; n <= 10; ++n) {
    const nlohmann::json level = ReadLevel(n);
    const nlohmann::json& root = level["objects"][0];
    std::set<std::string> pieces;
    for (const auto& child : root["children"])
      if (child.value("name", "") == "Environment") Scenery(child, "", pieces);
    EXPECT_GT(pieces.size(), 10u) << "Level" << n << " has hardly any scenery";
    maps.push_back(pieces);
    for (const auto& c : root["components"])
      if (c.value("class", "") == "LevelLook") looks.push_back(c["fields"].dump());
  }
  for (size_t a = 0; a < maps.size(); ++a)
    for (size_t b = a + 1; b < maps.size(); ++b) {
      size_t shared = 0;
      for (const auto& p : maps[a]) shared += maps[b].count(p);
      const size_t all = maps[a].size() + maps[b].size() - shared;
      EXPECT_LT(static_cast<double>(shared) / static_cast<double>(all), 0.3)
          << "Level" << a + 1 << " and Level" << b + 1 << " share " << shared << " of " << all << " pieces";
    }
  std::set<std::string> distinct(looks.begin(), looks.end());
  EXPECT_EQ(distinct.size(), looks.size()) << "two levels share one light and sky";
  EXPECT_GE(looks.size(), 4u);
}

// In every level, each objective's mini-map blip sits on what the player
// must reach (a trigger or a target it holds, or the door of the vehicle to
// board), never on the level's origin, and its line fits the screen's bar.
TEST(LevelFiles, ObjectiveMarkersSitOnWhatToReachAndTheirLinesFit) {
  GamePlayRun run(FreshDir() / "store.json");
  const SceneLoadResult loaded = run.Load(0);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  GameObject* bar = run.Find("Canvas/Objective/Bar/Text");
  ASSERT_NE(bar, nullptr);
  const auto label = bar->GetComponent<Text>();
  const float width = LayoutRectOf(*bar).w;
  GameObject* levels = run.Find("Levels");
  for (int n = 0; n < 10; ++n) {
    GameObject& root = levels->transform().GetChild(n).gameObject();
    SCOPED_TRACE(root.name());
    const bool wasActive = root.activeSelf();
    root.SetActive(true);
    // Everything a player can walk into in this level, and whatever solid
    // thing an objective holds (targets, a landing strip).
    const auto& chain = root.GetComponent<LevelObjectives>()->Objectives;
    std::vector<Vector3> reachable;
    for (const auto& col : root.GetComponentsInChildren<Collider>(true)) {
      bool held = col->isTrigger;
      for (const auto& o : chain) held = held || (o && col->transform().IsChildOf(o->transform()));
      if (held) reachable.push_back(col->transform().position());
    }
    for (size_t i = 0; i < chain.size(); ++i) {
      GameObject& objective = chain[i].Checked();
      SCOPED_TRACE(objective.name());
      objective.SetActive(true);
      if (auto marker = objective.GetComponent<MiniMapMarker>()) {
        Vector3 at;
        ASSERT_TRUE(marker->WorldPosition(root.transform().position(), at)) << "the marker shows";
        float nearest = 1e9f;
        for (const Vector3& r : reachable)
          nearest = std::min(nearest, std::hypot(r.x - at.x, r.z - at.z));
        EXPECT_LT(nearest, 3.0f) << "the blip at " << at.x << "," << at.z << " is on nothing to reach";
      }
      if (auto words = objective.GetComponent<ObjectiveText>()) {
        const std::string line = ObjectiveLabel::Format(static_cast<int>(i), static_cast<int>(chain.size()), words->text);
        EXPECT_LE(Draw2D::MeasureText(line, static_cast<float>(label->fontSize)).x, width) << line;
      } else {
        ADD_FAILURE() << "no line for the objective";
      }
      objective.SetActive(false);
    }
    root.SetActive(wasActive);
  }
}

}  // namespace
