// Scene links: references a template cannot hold are set on the placed copy
// before anything starts; a broken entry is reported and skipped.
#include <gtest/gtest.h>

#include "combat/CombatWorld.h"
#include "combat/SceneLinks.h"

namespace combattest {
namespace {

TEST(SceneLinksWiring, EntriesSetTheirFieldsAndBrokenOnesAreReported) {
  CombatWorld w;
  // Cleared first, so that a value found in these fields afterwards can only have come from the
  // links.
  w.player->mainCam.Reset();
  w.player->touchPannal.Reset();
  w.player->playerHealthSlider.Reset();
  GameObject& linker = w.engine.CreateObject("Links");
  // Inactive while the lists are being filled. The entries are applied on activation, which would
  // otherwise happen with empty lists.
  linker.SetActive(false);
  auto& links = linker.AddComponent<SceneLinks>();
  links.targets = {Ref<Component>(*w.player), Ref<Component>(*w.player), Ref<Component>(*w.player),
                   Ref<Component>(*w.player), Ref<Component>(*w.player)};
  // The three lists run in parallel, one entry per index. The value is fitted to the field's type:
  // touchPannal is given a transform and ends up with that transform's object.
  links.fields = {"mainCam", "touchPannal", "noSuchField", "playerHealthSlider", "fireRate"};
  links.values = {Ref<Component>(w.camObject->transform()), Ref<Component>(w.touchPanel->transform()),
                  Ref<Component>(w.camObject->transform()), Ref<Component>(*w.healthSlider),
                  Ref<Component>(w.camObject->transform())};
  Log::Clear();
  linker.SetActive(true);
  // The good entry after the unknown field is still applied, so a broken entry does not end the
  // run.
  EXPECT_EQ(w.player->mainCam.get(), &w.camObject->transform());
  EXPECT_EQ(w.player->touchPannal.get(), w.touchPanel);
  EXPECT_EQ(w.player->playerHealthSlider.get(), w.healthSlider);
  EXPECT_EQ(Log::Count("SceneLinks on 'Links' entry"), 2) << "the unknown field and the float field";
  EXPECT_TRUE(Log::Contains("noSuchField"));
}

}  // namespace
}  // namespace combattest
