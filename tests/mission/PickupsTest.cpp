// Triggers and pickups of the levels: who counts as the player, the ring that
// counts once, the weapon pickup's level rules (weapon controls on level 2,
// the bazooka on level 4), rescues, and the deadly surfaces with their cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mission/BriefcasePickup.h"
#include "mission/DestroyPlayer.h"
#include "mission/MissionWorld.h"
#include "mission/PickUpAllies.h"
#include "mission/RingsCollect.h"
#include "mission/WeaponPickUp.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneLoader.h"

namespace missiontest {
namespace {

// A level with the character as its only stage and a chain of three
// objectives; `level` is the running level index.
struct PickupWorld {
  // Creates level + 1 levels so that the index exists: level 4 needs five. The saved level and
  // then `preset` are written to the store before any start runs. Begin is left to the test, which
  // can first place its pickups.
  explicit PickupWorld(int level, const std::function<void(Store&)>& preset = {}) : w(level + 1) {
    w.AddStage(level, Kind::OnFoot);
    for (const char* n : {"Obj0", "Obj1", "Obj2"}) objectives.push_back(&w.AddObjective(level, n));
    w.store->SetInt("CurrentLevel", level);
    if (preset) preset(*w.store);
    // A plain hidden object takes the place of the dialog, so a test can tell from its active flag
    // whether it was opened.
    Ui().buyBazookaDialog = w.engine.CreateObject("BazookaDialog").transform();
    Ui().buyBazookaDialog->gameObject().SetActive(false);
    // The body is separate from the character stage. Tests pass its collider to the handlers by
    // hand, so what sets it apart from the crate is the tag.
    player = &w.engine.CreateObject("PlayerBody");
    player->SetTag("Player");
    playerCollider = &player->AddComponent<BoxCollider>();
    stranger = &w.engine.CreateObject("Crate");
    strangerCollider = &stranger->AddComponent<BoxCollider>();
  }
  UIManager1& Ui() { return w.hub->GetComponent<UIManager1>().Checked(); }
  // Creates an object with a trigger collider and a T under `parent`. The parent matters: under an
  // inactive objective the pickup gets no frames until the chain reaches that objective.
  template <class T>
  T& Put(const std::string& name, GameObject& parent) {
    GameObject& o = w.engine.CreateObject(name, &parent.transform());
    o.AddComponent<BoxCollider>().isTrigger = true;
    return o.AddComponent<T>();
  }
  MissionWorld w;
  std::vector<GameObject*> objectives;
  GameObject* player = nullptr;
  Collider* playerCollider = nullptr;
  GameObject* stranger = nullptr;
  Collider* strangerCollider = nullptr;
};

TEST(Pickups, NothingButThePlayerReports) {
  PickupWorld p(0);
  GameObject& group = p.w.AddGroup(*p.objectives[0], "Hostages", 0);
  // Each pickup is created when its function is called, which happens after Begin. The group is
  // therefore empty until the last touch adds the ally, and the child count of 1 below shows that
  // the ally stayed.
  std::vector<std::function<void(Collider&)>> touches = {
      [&](Collider& c) { p.Put<BriefcasePickup>("Case", *p.objectives[0]).OnTriggerEnter(c); },
      [&](Collider& c) { p.Put<RingsCollect>("Ring", *p.objectives[0]).OnTriggerEnter(c); },
      [&](Collider& c) { p.Put<WeaponPickUp>("Gun", *p.objectives[0]).OnTriggerEnter(c); },
      [&](Collider& c) { p.Put<PickUpAllies>("Ally", group).OnTriggerEnter(c); },
  };
  p.w.Begin();
  // Drops what the start logged, so that the count below covers the contacts alone.
  Log::Clear();
  for (auto& touch : touches) touch(*p.strangerCollider);
  // Longer than the 3 s delay of the group check, so a wrongly scheduled check would show up.
  p.w.Seconds(4);
  EXPECT_EQ(p.w.gm->objCount, 0);
  EXPECT_TRUE(p.objectives[0]->activeSelf());
  EXPECT_EQ(group.transform().childCount(), 1);
  EXPECT_EQ(Log::Count("here"), 1);  // the ring notes every contact
}

TEST(Pickups, BriefcaseCompletesTheCurrentObjectiveOnEveryContact) {
  PickupWorld p(1);
  // Placed under the crate and not under an objective, so it stays active while the chain moves
  // on.
  BriefcasePickup& briefcase = p.Put<BriefcasePickup>("Case", *p.stranger);
  p.w.Begin();
  briefcase.OnTriggerEnter(*p.playerCollider);
  EXPECT_EQ(p.w.gm->objCount, 1);
  EXPECT_FALSE(p.objectives[0]->activeSelf());
  EXPECT_TRUE(p.objectives[1]->activeSelf());
  // The briefcase has no guard against repeats: the second contact completes the second objective.
  briefcase.OnTriggerEnter(*p.playerCollider);
  EXPECT_EQ(p.w.gm->objCount, 2);
}

TEST(Pickups, ARingCountsOnceAndIsRemovedASecondLater) {
  PickupWorld p(0);
  RingsCollect& ring = p.Put<RingsCollect>("Ring", *p.stranger);
  GameObject& ringObject = ring.gameObject();
  // A Ref turns empty once its object is destroyed, so it can be tested after the removal, when
  // the plain reference must no longer be used.
  Ref<GameObject> handle(&ringObject);
  p.w.Begin();
  ring.OnTriggerEnter(*p.playerCollider);
  // Ignored by the ring; if it counted, objCount would be 2.
  ring.OnTriggerEnter(*p.playerCollider);
  EXPECT_EQ(p.w.gm->objCount, 1);
  EXPECT_TRUE(p.objectives[1]->activeSelf());
  EXPECT_FALSE(ringObject.activeSelf());
  EXPECT_FALSE(p.w.gm->levelObj[0]);
  EXPECT_TRUE(p.w.gm->levelObj[1]);
  // 0.9 s and then 0.2 s more put the removal between 0.9 s and about 1.1 s after the contact.
  p.w.Seconds(0.9);
  EXPECT_TRUE(handle);
  p.w.Seconds(0.2);
  EXPECT_FALSE(handle);
}

TEST(Pickups, WeaponOnLevelTwoUnlocksTheWeaponControls) {
  PickupWorld p(2);
  WeaponPickUp& gun = p.Put<WeaponPickUp>("Gun", *p.stranger);
  p.w.Begin();
  // On this level the set-up leaves the flag at 0, so the 1 below comes from the pickup.
  EXPECT_EQ(p.w.store->GetInt("ActivateWeaponControl"), 0);
  gun.OnTriggerEnter(*p.playerCollider);
  EXPECT_EQ(p.w.store->GetInt("ActivateWeaponControl"), 1);
  EXPECT_EQ(p.w.gm->objCount, 1);
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_FALSE(p.w.gm->levelObj[0]);  // the objective just completed leaves the chain
  p.w.Frames(2);
  EXPECT_TRUE(p.w.groups[0]->activeSelf());  // the hub shows the controls next on-foot frame
}

TEST(Pickups, WeaponOnOtherLevelsCompletesOnContact) {
  PickupWorld p(3);
  WeaponPickUp& gun = p.Put<WeaponPickUp>("Gun", *p.stranger);
  p.w.Begin();
  gun.OnTriggerEnter(*p.playerCollider);
  EXPECT_EQ(p.w.gm->objCount, 1);
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_EQ(p.w.store->GetInt("ActivateWeaponControl"), 1);  // as the level set-up left it
}

TEST(Pickups, BazookaLevelAsksToBuyThenCompletesByItself) {
  PickupWorld p(4);
  WeaponPickUp& gun = p.Put<WeaponPickUp>("Gun", *p.objectives[0]);
  p.w.Begin();
  // On this level a contact only opens the dialog. Completion waits for the stored upgrade, which
  // the pickup looks up in its own frames.
  gun.OnTriggerEnter(*p.playerCollider);
  EXPECT_TRUE(p.Ui().buyBazookaDialog->gameObject().activeSelf());
  EXPECT_EQ(p.w.gm->objCount, 0);
  EXPECT_TRUE(gun.gameObject().activeSelf());
  p.w.Frames(5);
  EXPECT_EQ(p.w.gm->objCount, 0);

  // No second contact follows: the next frame finds the value and completes the objective.
  p.w.store->SetInt("BazookaUpgraded", 1);  // what the purchase stores
  p.w.Frames(1);
  EXPECT_EQ(p.w.gm->objCount, 1);
  EXPECT_TRUE(gun.done());
  EXPECT_TRUE(p.objectives[1]->activeSelf());
  p.w.Frames(5);
  EXPECT_EQ(p.w.gm->objCount, 1);
}

TEST(Pickups, BazookaBoughtEarlierCompletesInTheFirstActiveFrame) {
  PickupWorld p(4, [](Store& s) { s.SetInt("BazookaUpgraded", 1); });
  // Under the second objective, which is inactive at the start, so the purchase already in the
  // store has no effect during Begin.
  WeaponPickUp& gun = p.Put<WeaponPickUp>("Gun", *p.objectives[1]);
  p.w.Begin();
  EXPECT_EQ(p.w.gm->objCount, 0);  // its objective is not active yet
  // Completes the first objective by hand, which activates the gun's. The single frame after it
  // completes that one too, giving a count of 2.
  p.w.gm->updateOnce = true;
  p.w.gm->UpdateObjective();
  p.w.Frames(1);
  EXPECT_EQ(p.w.gm->objCount, 2);
  EXPECT_TRUE(gun.done());
  EXPECT_FALSE(p.w.gm->levelObj[1]);
}

// The hub steps over chain entries cleared ahead of time; the weapon pickup
// must still take its own objective out of the chain, not the skipped entry.
TEST(Pickups, WeaponClearsItsOwnEntryWhenTheChainSkipsAhead) {
  struct Case {
    const char* what;
    int level;
    bool bought;
    int at;           // index of the gun's objective; entry at + 1 is already cleared
    bool byContact;   // otherwise the bazooka level's per-frame path
  };
  const Case cases[] = {
      {"contact, a present entry follows", 3, false, 0, true},
      {"bazooka bought, nothing follows", 4, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickupWorld p(c.level, [&](Store& s) { s.SetInt("BazookaUpgraded", c.bought ? 1 : 0); });
    WeaponPickUp& gun = p.Put<WeaponPickUp>("Gun", *p.objectives[static_cast<size_t>(c.at)]);
    p.w.Begin();
    // With the gun at 0, entry 1 is cleared and the contact moves the count from 0 to 2. With the
    // gun at 1, entry 2 is cleared and the count goes from 1 to 3, the end of the chain.
    p.w.gm->levelObj[static_cast<size_t>(c.at) + 1] = nullptr;
    for (int k = 0; k < c.at; ++k) {
      // UpdateObjective uses up this permission, so it has to be given again before each call.
      p.w.gm->updateOnce = true;
      p.w.gm->UpdateObjective();
    }
    if (c.byContact) {
      gun.OnTriggerEnter(*p.playerCollider);
    } else {
      p.w.Frames(1);
    }
    EXPECT_EQ(p.w.gm->objCount, c.at + 2);
    EXPECT_FALSE(p.w.gm->levelObj[static_cast<size_t>(c.at)]) << "the completed objective leaves the chain";
    for (int k = 0; k < 3; ++k) {
      // The one entry left must still be there. For the gun at 1 that is entry 0, which shows that
      // a plain completion does not clear its entry.
      if (k != c.at && k != c.at + 1) {
        EXPECT_TRUE(p.w.gm->levelObj[static_cast<size_t>(k)]) << k;
      }
    }
    // The chain has three entries, so a count of 3 means nothing follows: the win must be pending,
    // and there is no next objective to look up.
    const bool last = c.at + 2 >= 3;
    if (!last) {
      EXPECT_TRUE(p.objectives[static_cast<size_t>(c.at) + 2]->activeSelf());
    }
    EXPECT_EQ(p.w.gm->IsInvoking("WinDelay"), last);
  }
}

TEST(Pickups, RescuedAlliesLeaveTheirGroupAndCompleteItTogether) {
  PickupWorld p(1);
  GameObject& group = p.w.AddGroup(*p.objectives[0], "Hostages", 0);
  PickUpAllies& a = p.Put<PickUpAllies>("AllyA", group);
  PickUpAllies& b = p.Put<PickUpAllies>("AllyB", group);
  p.w.Begin();
  a.OnTriggerEnter(*p.playerCollider);
  p.w.Seconds(1.1);
  EXPECT_EQ(group.transform().childCount(), 1);
  b.OnTriggerEnter(*p.playerCollider);
  // This is 3.9 s after the first rescue. A count still at 0 shows that the second rescue moved
  // the check back instead of leaving the first one to run at 3 s.
  p.w.Seconds(2.8);
  EXPECT_EQ(p.w.gm->objCount, 0);  // the check runs 3 s after the last rescue
  p.w.Seconds(0.3);
  EXPECT_EQ(group.transform().childCount(), 0);
  EXPECT_EQ(p.w.gm->objCount, 1);
}

// Deadly surfaces: which contact ends the mission, and how.
struct DeadlyCase {
  std::string name;
  Kind stage;
  // False leaves the surface untagged, which makes it a plain wall.
  bool seaSurface;
  // Decides the plane cases: 0.41 is fatal and 0.4 is not. The other stages use 0.
  float forwardInput;
  // Kept apart from `wrecked` because drowning on foot ends the mission but leaves the character
  // in place, without an explosion.
  bool fatal;
  bool wrecked;  // stage hidden and an explosion put in its place
  LossCause cause = LossCause::Unknown;  // what the lose dialog names
};

TEST(Pickups, DeadlySurfaces) {
  // For planes the input decides and not the surface: at 0.41 even the sea counts as a crash and
  // not as drowning, and at 0.4 the sea does no harm.
  const std::vector<DeadlyCase> cases = {
      {"plane into a wall at 0.41", Kind::Plane, false, 0.41f, true, true, LossCause::Crashed},
      {"plane into the sea at 0.41", Kind::Plane, true, 0.41f, true, true, LossCause::Crashed},
      {"plane into a wall at 0.4", Kind::Plane, false, 0.4f, false, false},
      {"plane onto the sea at 0.4", Kind::Plane, true, 0.4f, false, false},
      {"on foot into the sea", Kind::OnFoot, true, 0, true, false, LossCause::Drowned},
      {"on foot against a wall", Kind::OnFoot, false, 0, false, false},
      {"car into the sea", Kind::Car, true, 0, true, true, LossCause::Drowned},
      {"car against a wall", Kind::Car, false, 0, false, false},
  };
  for (const DeadlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that no outcome, loss cause or explosion carries over.
    MissionWorld w(1);
    // Away from the origin, so the position check below can tell an explosion placed at the stage
    // from one left at a default position.
    GameObject& stage = w.AddStage(0, c.stage, Vector3{5, 0, 7});
    w.AddObjective(0, "Obj0");
    Animator& anim = w.character->AddComponent<Animator>();
    stage.SetTag("Player");
    GameObject& blast = w.engine.CreateTemplate("Explosion");
    GameObject& surface = w.engine.CreateObject("Surface");
    if (c.seaSurface) surface.SetTag("sea");
    surface.AddComponent<BoxCollider>();
    DestroyPlayer& deadly = surface.AddComponent<DestroyPlayer>();
    deadly.blast = Ref<GameObject>(&blast);
    w.Begin();
    w.Frames(2);
    w.gm->forwardInput = c.forwardInput;
    // Read before the contact, as the expected place of the explosion.
    const Vector3 where = stage.transform().position();
    // Filled by hand with just the object and its transform, and passed straight to the handler,
    // so no physics contact is needed.
    Collision hit;
    hit.gameObject = &stage;
    hit.transform = &stage.transform();
    deadly.OnCollisionEnter(hit);
    w.engine.Step(kFrame);

    EXPECT_EQ(stage.activeSelf(), !c.wrecked);
    Ref<GameObject> copy = GameObject::Find("Explosion(Clone)");
    EXPECT_EQ(static_cast<bool>(copy), c.wrecked);
    if (copy) {
      EXPECT_EQ(copy->transform().position(), where);
    }
    if (c.stage == Kind::OnFoot) {
      EXPECT_EQ(anim.GetTrigger("Dead"), c.fatal);
    }
    // With the one frame above, this checks at about 1.8 s and again at about 2.1 s, so the loss
    // must arrive between the two, leaving time for the explosion or the death to be seen.
    w.Seconds(1.8);
    EXPECT_TRUE(w.outcomes.empty());
    w.Seconds(0.3);
    // The empty braces expect no outcome at all, while {false} expects exactly one loss.
    EXPECT_EQ(w.outcomes, c.fatal ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(w.gm->lossCause, c.cause);
    EXPECT_FALSE(GameObject::Find("Explosion(Clone)"));
  }
}

TEST(Pickups, TemplatesLoadWithTheirTriggersAndTheSeaTag) {
  // Uses an engine of its own without a MissionWorld, because just the loaded templates are
  // examined.
  Engine engine;
  const std::string text = R"({"objects": [{"include": "templates/Pickups.json"},
      {"template": "Briefcase"}, {"template": "WeaponPickup"}, {"template": "Ally"}, {"template": "SeaVolume"}]})";
  SceneLoadResult r = LoadSceneText(engine, text, "pickups_fixture.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* sea = engine.FindByPath("SeaVolume");
  ASSERT_NE(sea, nullptr);
  EXPECT_EQ(sea->tag(), "sea");
  // The sea must be solid, since DestroyPlayer reacts to collisions. The pickups react to
  // triggers, so their colliders are checked for the opposite below.
  EXPECT_FALSE(sea->GetComponent<Collider>()->isTrigger);
  // Compares addresses: the field must refer to the registered template itself and not to a copy.
  EXPECT_EQ(sea->GetComponent<DestroyPlayer>()->blast.get(), engine.FindTemplate("VehicleBlast"));
  struct Case {
    std::string path;
    // A function per case, because the component type to look for is fixed at compile time and
    // differs between them.
    std::function<bool(GameObject&)> has;
  };
  const std::vector<Case> cases = {
      {"Briefcase", [](GameObject& g) { return static_cast<bool>(g.GetComponent<BriefcasePickup>()); }},
      {"WeaponPickup", [](GameObject& g) { return static_cast<bool>(g.GetComponent<WeaponPickUp>()); }},
      {"Ally", [](GameObject& g) { return static_cast<bool>(g.GetComponent<PickUpAllies>()); }},
  };
  for (const Case& c : cases) {
    GameObject* go = engine.FindByPath(c.path);
    ASSERT_NE(go, nullptr) << c.path;
    EXPECT_TRUE(c.has(*go)) << c.path;
    EXPECT_TRUE(go->GetComponent<Collider>()->isTrigger) << c.path;
  }
}

}  // namespace
}  // namespace missiontest
