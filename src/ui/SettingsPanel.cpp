// Settings switches: each press flips one stored key, saves the store (a
// setting is progress a phone may lose to a kill at any moment), applies it
// and reports the new state to the host.
#include "ui/SettingsPanel.h"

#include "host/SendMsgAndroidUtil.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "ui/CoinStore.h"

namespace game {

namespace {

SendMsgAndroidUtil* Host() { return SendMsgAndroidUtil::Instance(); }

std::string Label(const char* what, bool on) { return std::string(what) + (on ? ": ON" : ": OFF"); }

void SetActive(const eng::Ref<eng::Transform>& t, bool on) {
  if (t) t->gameObject().SetActive(on);
}

}  // namespace

// The keys record "off", so 0 reads as on and any other value as off.
bool SettingsPanel::musicOn() { return CoinStore::Get(keys::MusicOff) == 0; }
bool SettingsPanel::soundOn() { return CoinStore::Get(keys::SoundOff) == 0; }
bool SettingsPanel::vibrateOn() { return CoinStore::Get(keys::VibrateOff) == 0; }

// One sound key drives two mixer groups. Vibration has no group here; its switch is just stored,
// shown and told to the host.
void SettingsPanel::ApplyStored() {
  eng::AudioListener::SetGroupMuted(eng::AudioGroup::Music, !musicOn());
  eng::AudioListener::SetGroupMuted(eng::AudioGroup::World, !soundOn());
  eng::AudioListener::SetGroupMuted(eng::AudioGroup::Interface, !soundOn());
}

void SettingsPanel::Awake() { ApplyStored(); }

void SettingsPanel::Start() {
  const bool quit = eng::Application::canQuit();
  if (quitBtn) quitBtn->SetActive(quit);
  // Only x moves; the height set in the scene is kept.
  if (closeBtn && !quit) closeBtn->SetAnchoredPosition({0, closeBtn->anchoredPosition.y});
  ShowLabels();
}

void SettingsPanel::ShowLabels() {
  if (musicLabel) musicLabel->SetText(Label("MUSIC", musicOn()));
  if (soundLabel) soundLabel->SetText(Label("SOUND", soundOn()));
  if (vibrateLabel) vibrateLabel->SetText(Label("VIBRATION", vibrateOn()));
}

void SettingsPanel::OpenSetting() {
  SetActive(panel, true);
  // Read again on opening, so the labels follow the store even if it changed after Start.
  ShowLabels();
  if (auto* host = Host()) host->ClickOpenSettingBtn(true);
}

void SettingsPanel::CloseSetting() {
  SetActive(panel, false);
  if (auto* host = Host()) host->ClickOpenSettingBtn(false);
}

// `isOn` and `key` must belong to the same switch, since the new state is derived from one and
// written to the other. With music on, `on` becomes false, the key gets 1, the music group is
// muted, the label reads "MUSIC: OFF" and the host is told false.
void SettingsPanel::Flip(const char* key, bool (*isOn)(), void (SendMsgAndroidUtil::*tell)(bool)) {
  const bool on = !isOn();
  CoinStore::Set(key, on ? 0 : 1);
  CoinStore::Save();
  // ApplyStored and ShowLabels take no state from here but read the store again, so the Set above
  // has to come first.
  ApplyStored();
  ShowLabels();
  if (auto* host = Host()) (host->*tell)(on);
}

void SettingsPanel::ToggleMusic() { Flip(keys::MusicOff, musicOn, &SendMsgAndroidUtil::ClickBgMusicBtn); }
void SettingsPanel::ToggleSound() { Flip(keys::SoundOff, soundOn, &SendMsgAndroidUtil::ClickAudioBtn); }
void SettingsPanel::ToggleVibrate() { Flip(keys::VibrateOff, vibrateOn, &SendMsgAndroidUtil::ClickVibrateBtn); }

void SettingsPanel::QuitGame() {
  // Checked again here because the operation can be called by name, whether or not the button is
  // visible.
  if (!eng::Application::canQuit()) return;
  if (auto* host = Host()) host->ClickExitGameBtn();
  // The host message and the save come before Quit, as nothing after that call can be relied on to
  // run.
  CoinStore::Save();
  eng::Application::Quit();
}

void SettingsPanel::Reflect(eng::ClassBuilder<SettingsPanel>& b) {
  b.Field("panel", &SettingsPanel::panel)
      .Field("musicLabel", &SettingsPanel::musicLabel)
      .Field("soundLabel", &SettingsPanel::soundLabel)
      .Field("vibrateLabel", &SettingsPanel::vibrateLabel)
      .Field("quitBtn", &SettingsPanel::quitBtn)
      .Field("closeBtn", &SettingsPanel::closeBtn)
      .Op("OpenSetting", &SettingsPanel::OpenSetting)
      .Op("CloseSetting", &SettingsPanel::CloseSetting)
      .Op("ToggleMusic", &SettingsPanel::ToggleMusic)
      .Op("ToggleSound", &SettingsPanel::ToggleSound)
      .Op("ToggleVibrate", &SettingsPanel::ToggleVibrate)
      .Op("QuitGame", &SettingsPanel::QuitGame);
}

ENG_COMPONENT(SettingsPanel, 0);

}  // namespace game
