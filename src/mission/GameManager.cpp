// Mission hub. Stage kinds are told apart by the controller a stage carries,
// tested on foot, plane, car, tank, helicopter in that order; the chain counts
// entries cleared by reporters as already done, and only the first outcome
// reaches the dialogs whatever comes later.
#include "mission/GameManager.h"

#include "combat/PlayerController.h"
#include "combat/SmoothFollow.h"
#include "mission/CamStats.h"
#include "mission/LevelObjectives.h"
#include "mission/LevelPlayer.h"
#include "mission/LevelIndices.h"
#include "mission/Timer.h"
#include "platform/core/Log.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MiniMap.h"
#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "ui/CoinStore.h"
#include "ui/UIManager1.h"
#include "vehicles/CameraSmoothFollow.h"
#include "vehicles/HeliController.h"
#include "vehicles/PlaneCameraSmoothFollow.h"
#include "vehicles/PlaneController.h"
#include "vehicles/TankController.h"

namespace game {

namespace {

constexpr int kFreezeRotation = 112;  // rotation x, y and z
constexpr int kFreezeAll = 126;       // every position and rotation

int ReadInt(const std::string& key) {
  eng::Store* s = eng::Store::Current();
  return s ? s->GetInt(key) : 0;
}

void WriteInt(const std::string& key, int value) {
  if (eng::Store* s = eng::Store::Current()) s->SetInt(key, value);
}

StageKind KindOfStage(const eng::Ref<eng::GameObject>& stage) { return GameManager::KindOf(stage.Checked()); }

// The follow target of a tank or helicopter: the stage itself when it carries
// CamStats, else the first child that does (the helicopter keeps its on the
// pivot that does not tilt).
eng::Transform& FollowTargetOf(eng::GameObject& stage) {
  if (stage.GetComponent<CamStats>()) return stage.transform();
  if (auto stats = stage.GetComponentInChildren<CamStats>()) return stats->transform();
  return stage.transform();
}

template <class C>
void SwitchOff(eng::GameObject& cam) {
  if (auto c = cam.GetComponent<C>()) c->SetEnabled(false);
}

std::function<void(bool)>& OutcomeListener() {
  static std::function<void(bool)> listener;
  return listener;
}

}  // namespace

// Destroyed components count as absent, which GetComponent already does.
StageKind GameManager::KindOf(const eng::GameObject& go) {
  if (go.GetComponent<PlayerController>()) return StageKind::OnFoot;
  if (go.GetComponent<PlaneController>()) return StageKind::Plane;
  if (go.GetComponent<eng::CarController>()) return StageKind::Car;
  if (go.GetComponent<TankController>()) return StageKind::Tank;
  if (go.GetComponent<HeliController>()) return StageKind::Helicopter;
  return StageKind::Other;
}

bool GameManager::IsActiveStage(const eng::GameObject& vehicle) {
  const GameManager* hub = instance.get();
  return !hub || hub->activePlayer.get() == &vehicle;
}

void GameManager::SetOutcomeListener(std::function<void(bool)> listener) { OutcomeListener() = std::move(listener); }

void GameManager::Start() {
  instance = this;
  TimerRef = GetComponent<Timer>();
  UIRef = GetComponent<UIManager1>();
  gameOver = false;
  currentLevel = ReadInt("CurrentLevel");
  // A hand-edited or damaged store can name a level that does not exist;
  // playing the first level beats a scene with no level at all. The store is
  // put right too (no save of its own), so the win's unlock and the next-level
  // button carry on from the level actually played instead of the bad value.
  const int levels = Levels->childCount();
  if (currentLevel < 0 || currentLevel >= levels) {
    eng::Log::Error("CurrentLevel " + std::to_string(currentLevel) + " has no level root (levels 0 to " +
                    std::to_string(levels - 1) + "); playing level 0");
    currentLevel = 0;
    WriteInt("CurrentLevel", 0);
  }
  eng::MiniMap::SetTargetProvider([] { return instance ? instance->activePlayer.get() : nullptr; });
  // A bazooka paid for in a run that ended before it was handed over is
  // handed over now, before any pickup reads the key.
  CoinStore::SettlePendingPurchase();
  SetLevel(currentLevel);
  SetPlayer();
  SetControls();
  SetObjective();
  SetTimer();
}

void GameManager::Update() {
  const bool onFoot = KindOfStage(activePlayer) == StageKind::OnFoot;
  // A pickup may unlock the weapon controls mid-stage; show them the first
  // on-foot frame after, and never again, so later hiding sticks.
  static const std::string kActivateWeaponControl = "ActivateWeaponControl";  // built once, read every frame
  if (ReadInt(kActivateWeaponControl) == 1 && onFoot && activateOnce) {
    activateOnce = false;
    ControlGroup(0).SetActive(true);
  }
  if (onFoot) {
    activePlayer->GetComponent<eng::Rigidbody>()->constraints = kFreezeRotation;
  } else {
    player->GetChild(0).gameObject().GetComponent<eng::Rigidbody>()->constraints = kFreezeAll;
  }
}

void GameManager::SetLevel(int activatelevelNo) {
  activeLevel = Levels->GetChild(activatelevelNo).gameObject();
  activeLevel->SetActive(true);
  WriteInt("ActivateWeaponControl", activatelevelNo == levels::kWeaponPickup ? 0 : 1);
  playerPositions = activeLevel->transform().GetChild(1);
}

void GameManager::SetPlayer() {
  const LevelPlayer& stages = activeLevel->GetComponent<LevelPlayer>().Checked();
  if (activePlayerCount < 0 || activePlayerCount >= static_cast<int>(stages.levelPlayer.size())) {
    eng::Log::Info("No Player");
    return;
  }
  activePlayer = stages.levelPlayer[static_cast<size_t>(activePlayerCount)];
  // The character comes alive a moment after it has been placed and its
  // camera and controls switched, so it never starts at the old spot.
  if (KindOfStage(activePlayer) == StageKind::OnFoot) {
    Invoke("ActiveChar", 0.01f);
  } else {
    activePlayer->SetActive(true);
  }
  SetPlayerPos();
  BringIn(*activePlayer);
  SetCamera();
  SetControls();
}

void GameManager::BringIn(eng::GameObject& stage) {
  // The plane flies on the health the player had on foot at the moment of
  // boarding, not at the moment its level was loaded. A fault there is the
  // plane's own and must not stop the camera and controls from switching.
  if (auto plane = stage.GetComponent<PlaneController>())
    eng::Engine::Get().SafeCall(*plane, "TakeOverHealth", [&] { plane->TakeOverHealth(); });
}

void GameManager::ChangeStage(StageMove move, const eng::Transform* exitPoint) {
  eng::GameObject& from = activePlayer.Checked();
  switch (move) {
    case StageMove::Next:
    case StageMove::NextKeepShown:
      if (move == StageMove::Next) from.SetActive(false);
      updateOnce = true;
      UpdateObjective();
      UpdatePlayerCount();
      SetPlayer();
      return;
    case StageMove::Leave: {
      // The vehicle stays where it stands, still switched on, and parks: it
      // answers nothing once it is no longer the current stage.
      eng::Transform& character = player->GetChild(0);
      if (exitPoint) character.SetPosition(exitPoint->position());
      activePlayer = character.gameObject();
      activePlayer->SetActive(true);
      break;
    }
    case StageMove::Return: {
      const LevelPlayer& stages = activeLevel->GetComponent<LevelPlayer>().Checked();
      if (activePlayerCount < 0 || activePlayerCount >= static_cast<int>(stages.levelPlayer.size())) {
        eng::Log::Info("No Player");
        return;
      }
      from.SetActive(false);
      activePlayer = stages.levelPlayer[static_cast<size_t>(activePlayerCount)];
      activePlayer->SetActive(true);
      BringIn(*activePlayer);
      break;
    }
  }
  SetCamera();
  SetControls();
}

void GameManager::SetPlayerPos() {
  const eng::Transform& p = playerPositions->GetChild(activePlayerCount);
  activePlayer->transform().SetPosition(p.position());
  activePlayer->transform().SetRotation(p.rotation());
}

void GameManager::ActiveChar() { activePlayer->SetActive(true); }

void GameManager::UpdatePlayerCount() { activePlayerCount += 1; }

void GameManager::SetCamera() {
  eng::GameObject& cam = mainCam->gameObject();
  const StageKind kind = KindOfStage(activePlayer);
  if (kind == StageKind::Other) return;
  // Exactly one follow behaviour runs: every one is switched off but the
  // kind's own, which the scene must provide.
  SwitchOff<SmoothFollow>(cam);
  SwitchOff<PlaneCameraSmoothFollow>(cam);
  SwitchOff<eng::CarCamera>(cam);
  SwitchOff<CameraSmoothFollow>(cam);
  switch (kind) {
    case StageKind::OnFoot:
      cam.GetComponent<SmoothFollow>().Checked().SetEnabled(true);
      break;
    case StageKind::Plane: {
      PlaneCameraSmoothFollow& planeCam = cam.GetComponent<PlaneCameraSmoothFollow>().Checked();
      planeCam.target = activePlayer->transform();
      planeCam.SetEnabled(true);
      break;
    }
    case StageKind::Car: {
      eng::CarCamera& carCam = cam.GetComponent<eng::CarCamera>().Checked();
      carCam.SetEnabled(true);
      carCam.SetCar(&activePlayer->transform());
      carCam.ResetCar();
      break;
    }
    case StageKind::Tank:
    case StageKind::Helicopter: {
      CameraSmoothFollow& follow = cam.GetComponent<CameraSmoothFollow>().Checked();
      follow.target = FollowTargetOf(*activePlayer);
      follow.SetCamStats();
      follow.SetEnabled(true);
      break;
    }
    case StageKind::Other:
      break;
  }
}

eng::GameObject& GameManager::ControlGroup(size_t index) const {
  if (index >= controlsCanvas.size())
    throw eng::MissingReference("controlsCanvas has no entry " + std::to_string(index));
  return controlsCanvas[index]->gameObject();
}

void GameManager::SetControls() {
  DisableAllControllers();
  switch (KindOfStage(activePlayer)) {
    case StageKind::OnFoot:
      if (ReadInt("ActivateWeaponControl") == 1) ControlGroup(0).SetActive(true);
      commonControl->gameObject().SetActive(true);
      break;
    case StageKind::Plane:
      ControlGroup(1).SetActive(true);
      commonControl->gameObject().SetActive(true);
      break;
    case StageKind::Car:
      ControlGroup(2).SetActive(true);
      commonControl->gameObject().SetActive(false);
      break;
    // Both bring their own sticks and buttons; the shared stick would only
    // feed the same axes twice.
    case StageKind::Tank:
      ControlGroup(3).SetActive(true);
      commonControl->gameObject().SetActive(false);
      break;
    case StageKind::Helicopter:
      ControlGroup(4).SetActive(true);
      commonControl->gameObject().SetActive(false);
      break;
    case StageKind::Other:
      break;
  }
}

void GameManager::DisableAllControllers() {
  for (size_t i = 0; i < controlsCanvas.size(); ++i) ControlGroup(i).SetActive(false);
}

void GameManager::DisableShoots() {
  for (const auto& o : disableShoot) o->SetActive(false);
}

void GameManager::ChangeCamTarget(eng::Ref<eng::Transform> newTarget) {
  SmoothFollow& follow = mainCam->GetComponent<SmoothFollow>().Checked();
  follow.target = newTarget;
  const CamStats& stats = newTarget->GetComponent<CamStats>().Checked();
  follow.distance = stats.distance;
  follow.height = stats.height;
  follow.rotationDamping = stats.rotationDamping;
  follow.heightDamping = stats.heightDamping;
}

void GameManager::PlaneForward(float input) { forwardInput = input; }

// ---------------------------------------------------------------- objective chain

void GameManager::SetObjective() {
  const LevelObjectives& level = activeLevel->GetComponent<LevelObjectives>().Checked();
  levelObj = level.Objectives;
  objLength = static_cast<int>(levelObj.size());
  if (objCount < 0 || objCount >= objLength)
    throw eng::MissingReference("the level's objective chain has no entry " + std::to_string(objCount));
  activeObjective = levelObj[static_cast<size_t>(objCount)];
  activeObjective->SetActive(true);
}

void GameManager::SetTimer() {
  const LevelObjectives& level = activeLevel->GetComponent<LevelObjectives>().Checked();
  TimerRef->StartTimer(level.MissionTime);
}

void GameManager::UpdateObjective() {
  if (!updateOnce) return;
  updateOnce = false;
  activeObjective->SetActive(false);
  if (auto marker = activeObjective->GetComponent<eng::MiniMapMarker>()) marker->Hide();
  objCount += 1;
  // An entry cleared (or removed) before its turn was completed by its own
  // reporter already: move on to the next one still present.
  while (objCount < objLength && (objCount >= static_cast<int>(levelObj.size()) ||
                                  !levelObj[static_cast<size_t>(objCount)])) {
    objCount += 1;
  }
  if (objCount >= objLength) {
    Invoke("WinDelay", 0.5f);
    return;
  }
  activeObjective = levelObj[static_cast<size_t>(objCount)];
  activeObjective->SetActive(true);
}

void GameManager::updateSubObjective(eng::Ref<eng::GameObject> enemyDeadpassed) {
  if (currentLevel == levels::kLast) return;
  deadEnemyParent = eng::Ref<eng::Transform>(enemyDeadpassed->transform().parent());
  if (auto marker = enemyDeadpassed->GetComponent<eng::MiniMapMarker>()) marker->Hide();
  // A burst of reports gives one check, after the last of them.
  CancelInvoke("CheckEnemyDead");
  Invoke("CheckEnemyDead", 3.0f);
}

void GameManager::CheckEnemyDead() {
  if (deadEnemyParent->childCount() > 0) return;
  updateOnce = true;
  const std::string group = deadEnemyParent->gameObject().name();
  for (auto& entry : levelObj) {
    if (entry && entry->name() == group) entry.Reset();
  }
  UpdateObjective();
}

void GameManager::GameOver(bool status) {
  if (!callOnce) return;
  callOnce = false;
  outcome = status ? 1 : 0;
  if (auto& listener = OutcomeListener()) listener(status);
  UIManager1& ui = UIRef.Checked();
  // A fault inside the dialogs is theirs to report; the caller (the
  // countdown's frame, a delayed call) still finishes its own step.
  eng::Engine::Get().SafeCall(ui, "GameOverUI", [&] { ui.GameOverUI(status); });
}

void GameManager::WinDelay() { GameOver(true); }

void GameManager::LoseDelay() { GameOver(false); }

void GameManager::LoseBecause(LossCause cause) {
  if (callOnce) lossCause = cause;
  GameOver(false);
}

void GameManager::StartTimerNow() { TimerRef->stop = false; }

void GameManager::Reflect(eng::ClassBuilder<GameManager>& b) {
  b.Field("TimerRef", &GameManager::TimerRef)
      .Field("UIRef", &GameManager::UIRef)
      .Field("player", &GameManager::player)
      .Field("Levels", &GameManager::Levels)
      .Field("mainCam", &GameManager::mainCam)
      .Field("playerPositions", &GameManager::playerPositions)
      .Field("commonControl", &GameManager::commonControl)
      .Field("controlsCanvas", &GameManager::controlsCanvas)
      .Field("disableShoot", &GameManager::disableShoot)
      .Field("levelObj", &GameManager::levelObj)
      .Field("activeLevel", &GameManager::activeLevel)
      .Field("activeObjective", &GameManager::activeObjective)
      .Field("activePlayer", &GameManager::activePlayer)
      .Field("objLength", &GameManager::objLength)
      .Field("objCount", &GameManager::objCount)
      .Field("forwardInput", &GameManager::forwardInput)
      .Field("currentLevel", &GameManager::currentLevel)
      .Field("activePlayerCount", &GameManager::activePlayerCount)
      .Field("callOnce", &GameManager::callOnce)
      .Field("activateOnce", &GameManager::activateOnce)
      .Field("gameOver", &GameManager::gameOver)
      .Field("updateOnce", &GameManager::updateOnce)
      .Field("deadEnemyParent", &GameManager::deadEnemyParent)
      .Op("SetLevel", &GameManager::SetLevel)
      .Op("SetPlayer", &GameManager::SetPlayer)
      .Op("SetPlayerPos", &GameManager::SetPlayerPos)
      .Op("ActiveChar", &GameManager::ActiveChar)
      .Op("UpdatePlayerCount", &GameManager::UpdatePlayerCount)
      .Op("SetCamera", &GameManager::SetCamera)
      .Op("SetControls", &GameManager::SetControls)
      .Op("DisableAllControllers", &GameManager::DisableAllControllers)
      .Op("DisableShoots", &GameManager::DisableShoots)
      .Op("ChangeCamTarget", &GameManager::ChangeCamTarget)
      .Op("PlaneForward", &GameManager::PlaneForward)
      .Op("SetObjective", &GameManager::SetObjective)
      .Op("SetTimer", &GameManager::SetTimer)
      .Op("UpdateObjective", &GameManager::UpdateObjective)
      .Op("updateSubObjective", &GameManager::updateSubObjective)
      .Op("CheckEnemyDead", &GameManager::CheckEnemyDead)
      .Op("GameOver", &GameManager::GameOver)
      .Op("WinDelay", &GameManager::WinDelay)
      .Op("LoseDelay", &GameManager::LoseDelay)
      .Op("StartTimerNow", &GameManager::StartTimerNow);
}

// Starts before every component that reads `instance` in its own start.
ENG_COMPONENT(GameManager, -100);

}  // namespace game
