// The hub of a mission: sets up the chosen level, brings in its player stages
// with the camera and controls each kind needs, runs the objective chain and
// hands the outcome to the dialogs once. Everything in a level reaches it
// through the static `instance`, so it must start before its readers. Every
// change of stage (boarding, leaving, landing) goes through ChangeStage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace game {

class Timer;
class UIManager1;

// Why a mission was lost, for the lose dialog. Noted by whoever ends the
// mission just before it does; the first loss to reach the dialogs keeps its cause.
enum class LossCause { Unknown = 0, TimeRanOut, Killed, Drowned, Crashed, ShotDown, MissionRefused };

// What a stage is, told by the controller it carries (tested in this order).
enum class StageKind { OnFoot, Plane, Car, Tank, Helicopter, Other };

// How ChangeStage moves the mission.
enum class StageMove {
  Next,           // boarding, landing: hide the stage, complete the objective, bring in the next one
  NextKeepShown,  // the same, leaving the old stage in view (the caller hides it later)
  Leave,          // out of a vehicle: the on-foot character at the exit point; index and chain stay
  Return,         // back into the vehicle left: the stage at the current index again, where it stands
};

class GameManager : public eng::Component {
 public:
  // Set when the mission's GameManager starts; tests false once its scene is gone.
  static inline eng::Ref<GameManager> instance;

  eng::Ref<eng::Transform> player;
  eng::Ref<eng::Transform> Levels;
  eng::Ref<eng::Transform> mainCam;
  eng::Ref<eng::Transform> playerPositions;
  eng::Ref<eng::Transform> commonControl;
  std::vector<eng::Ref<eng::Transform>> controlsCanvas;
  std::vector<eng::Ref<eng::GameObject>> disableShoot;
  std::vector<eng::Ref<eng::GameObject>> levelObj;
  eng::Ref<eng::GameObject> activeLevel;
  eng::Ref<eng::GameObject> activeObjective;
  eng::Ref<eng::GameObject> activePlayer;
  int objCount = 0;
  float forwardInput = 0;
  int currentLevel = 2;
  int activePlayerCount = 0;
  bool gameOver = false;
  bool updateOnce = false;

  // Outcome handed to the dialogs: -1 none yet, 0 lost, 1 won. Read by the trace.
  int outcome = -1;
  // Cause of the loss handed to the dialogs (Unknown until one is).
  LossCause lossCause = LossCause::Unknown;
  // Told of the outcome as it is handed to the dialogs (trace, tests); one at a time.
  static void SetOutcomeListener(std::function<void(bool)> listener);

  void Start() override;
  void Update() override;

  static StageKind KindOf(const eng::GameObject& stage);
  // Whether a vehicle may answer input, fire and run its engine: it is the
  // running mission's current stage, or no mission runs (a vehicle alone).
  static bool IsActiveStage(const eng::GameObject& vehicle);

  // The one stage change. `exitPoint` is where Leave puts the character.
  void ChangeStage(StageMove move, const eng::Transform* exitPoint = nullptr);

  // Stages, camera and controls.
  void SetPlayer();
  void UpdatePlayerCount();
  void SetCamera();
  void SetControls();
  void DisableShoots();
  void ChangeCamTarget(eng::Ref<eng::Transform> newTarget);
  void PlaneForward(float input);

  // Objective chain and mission end.
  void UpdateObjective();
  void updateSubObjective(eng::Ref<eng::GameObject> enemyDeadpassed);
  void GameOver(bool status);
  void LoseDelay();
  // GameOver(false) with its cause; a mission already over keeps its own.
  void LoseBecause(LossCause cause);
  void StartTimerNow();

  int objectiveLength() const { return objLength; }

  static void Reflect(eng::ClassBuilder<GameManager>& b);

 private:
  void SetLevel(int activatelevelNo);
  void SetPlayerPos();
  void BringIn(eng::GameObject& stage);
  void ActiveChar();
  void DisableAllControllers();
  void SetObjective();
  void SetTimer();
  void CheckEnemyDead();
  void WinDelay();
  eng::GameObject& ControlGroup(size_t index) const;

  eng::Ref<Timer> TimerRef;
  eng::Ref<UIManager1> UIRef;
  int objLength = 0;
  bool callOnce = true;
  bool activateOnce = true;
  eng::Ref<eng::Transform> deadEnemyParent;
};

}  // namespace game
