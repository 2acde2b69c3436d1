// The first-launch consent screen over several launches sharing one store
// file: a decline is forgotten, an acceptance is kept once something saves,
// and the two links go to the addresses set in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuWorld.h"
#include "ui/ConsentScript.h"

namespace menutest {
namespace {

constexpr const char* kDialog = "Canvas/Consent/Dialog";

TEST(ConsentScriptTest, DeclineMovesOnStoresNothingAndAsksAgainNextLaunch) {
  Install install;
  {
    Launch run;
    run.Start("Consent");
    run.Frames(1);
    ASSERT_TRUE(run.At(kDialog).activeSelf());
    run.Click(std::string(kDialog) + "/DeclineBtn");
    EXPECT_FALSE(run.At(kDialog).activeSelf());
    EXPECT_TRUE(run.FramesUntilScene("MainMenu", 3));
    EXPECT_FALSE(install.store->HasKey("IsFirstTime"));
    install.store->Save();  // whatever saves later, there is nothing to keep
  }
  install.Relaunch();
  EXPECT_FALSE(install.SavedHas("IsFirstTime"));
  Launch run;
  run.Start("Consent");
  run.Frames(1);
  EXPECT_TRUE(run.At(kDialog).activeSelf());
  EXPECT_EQ(SceneManager::activeSceneName(), "Consent");
}

TEST(ConsentScriptTest, AcceptIsDurableOnlyAfterTheNextSave) {
  Install install;
  {
    Launch run;
    run.Start("Consent");
    run.Frames(1);
    run.Click(std::string(kDialog) + "/AcceptBtn");
    EXPECT_EQ(install.store->GetInt("IsFirstTime"), 1);
    EXPECT_FALSE(install.SavedHas("IsFirstTime"));
    EXPECT_TRUE(run.FramesUntilScene("MainMenu", 3));
  }
  // Ended before anything saved (killed: a normal quit saves the store): the
  // next launch asks again.
  install.Relaunch();
  {
    Launch run;
    run.Start("Consent");
    run.Frames(1);
    EXPECT_TRUE(run.At(kDialog).activeSelf());
    run.Click(std::string(kDialog) + "/AcceptBtn");
    run.FramesUntilScene("MainMenu", 3);
    install.store->Save();  // e.g. a host reward in the level selection
  }
  EXPECT_EQ(install.Saved("IsFirstTime"), 1);
  install.Relaunch();
  Launch run;
  run.Start("Consent");
  EXPECT_FALSE(run.At(kDialog).activeSelf());
  run.Frames(1);
  // Passed in the first frame, the dialog never shown.
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  const auto& shown = run.engine.events().activated;
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Dialog"), shown.end());
}

TEST(ConsentScriptTest, LinkButtonsOpenTheAddressesSetInTheScene) {
  Install install;
  Launch run;
  run.Start("Consent");
  run.Frames(1);
  auto& consent = run.At("Canvas/Consent").GetComponent<game::ConsentScript>().Checked();
  EXPECT_EQ(consent.nextSceneIndex, 2);
  ASSERT_TRUE(Application::IsOpenableUrl(consent.PrivacyPolicyLink));
  ASSERT_TRUE(Application::IsOpenableUrl(consent.TermConditionsLink));
  EXPECT_NE(consent.PrivacyPolicyLink, consent.TermConditionsLink);
  run.Click(std::string(kDialog) + "/PrivacyPolicyBtn");
  run.Click(std::string(kDialog) + "/TermsBtn");
  EXPECT_EQ(Application::openedUrls(),
            (std::vector<std::string>{consent.PrivacyPolicyLink, consent.TermConditionsLink}));
  // Opening a link leaves the player on the consent screen.
  run.Frames(5);
  EXPECT_EQ(SceneManager::activeSceneName(), "Consent");
  EXPECT_TRUE(run.At(kDialog).activeSelf());
}

TEST(ConsentScriptTest, AnAddressThatIsNotAWebLinkIsRefused) {
  Install install;
  Launch run;
  run.Start("Consent");
  run.Frames(1);
  auto& consent = run.At("Canvas/Consent").GetComponent<game::ConsentScript>().Checked();
  consent.PrivacyPolicyLink = "file:///etc/passwd";
  consent.TermConditionsLink = "https://example.com/x; rm -rf ~";
  consent.openPrivacyPolicy();
  consent.openTermPolicy();
  EXPECT_TRUE(Application::openedUrls().empty());
}

}  // namespace
}  // namespace menutest
