// Consent flow. Accepting writes "IsFirstTime" without saving: the value
// becomes durable with the next save anyone makes, which is how the rest of
// the progress behaves too. Links go through the safe address service only.
#include "ui/ConsentScript.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "ui/CoinStore.h"

namespace game {

void ConsentScript::Start() {
  dialog = &transform().GetChild(0).gameObject();
  if (CoinStore::Get(keys::IsFirstTime) != 0) {
    No();
    return;
  }
  dialog->SetActive(true);
}

void ConsentScript::Yes() {
  CoinStore::Set(keys::IsFirstTime, 1);
  dialog->SetActive(false);
  eng::SceneManager::LoadScene(nextSceneIndex);
}

void ConsentScript::No() {
  dialog->SetActive(false);
  eng::SceneManager::LoadScene(nextSceneIndex);
}

void ConsentScript::openPrivacyPolicy() { eng::Application::OpenURL(PrivacyPolicyLink); }

void ConsentScript::openTermPolicy() { eng::Application::OpenURL(TermConditionsLink); }

void ConsentScript::Reflect(eng::ClassBuilder<ConsentScript>& b) {
  b.Field("nextSceneIndex", &ConsentScript::nextSceneIndex)
      .Field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink)
      .Field("TermConditionsLink", &ConsentScript::TermConditionsLink)
      .Op("Yes", &ConsentScript::Yes)
      .Op("No", &ConsentScript::No)
      .Op("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .Op("openTermPolicy", &ConsentScript::openTermPolicy);
}

ENG_COMPONENT(ConsentScript, 0);

}  // namespace game
