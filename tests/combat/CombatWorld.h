// A small on-foot combat scene built in code: the mission hub (asleep, only
// its `instance` and stage fields are used), a main camera with the follow,
// look and shake behaviours, the character with its gun, missile template and
// aim-mode widgets, and helpers to build enemies, cars and walls. Frames run
// at 1/60 s; the store is a fresh temp file per world.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "combat/BulletScript.h"
#include "combat/CarDamage.h"
#include "combat/EnemyController.h"
#include "combat/EnemyFireGrounded.h"
#include "combat/MissileMover.h"
#include "combat/MoverBullet.h"
#include "combat/PlayerController.h"
#include "combat/ShakeObject.h"
#include "combat/SmoothFollow.h"
#include "combat/SmoothMouseLook.h"
#include "combat/ThirdPersonCharacter.h"
#include "combat/ThirdPersonUserControl.h"
#include "mission/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/packages/look/TouchLook.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchButton.h"

namespace combattest {

using namespace eng;
using namespace game;

// Builds a live scene in the constructor and hands out plain pointers to its parts, so a test sets
// fields, steps frames and reads the results. The camera is made first, then the character that is
// wired to it, then the widgets that are wired to the character's PlayerController. Input, the
// log, the current Store, GameManager::instance and the outcome listener are process-wide, so two
// worlds must not be alive at once: the constructor claims them and the destructor lets go of most
// of them. Targets such as soldiers and walls are added by helper calls afterwards.
inline constexpr double kFrame = 1.0 / 60.0;

// Forward/Turn blend of standing (no root motion) and a 1 m/s walk raising
// the footstep events; "Aim"/"Shoot" bools, "Dead" trigger.
inline const char* kCharacterController = R"({
  "name": "TestCharacter",
  "parameters": [{"name":"Forward","type":"float"},{"name":"Turn","type":"float"},
                 {"name":"Aim","type":"bool"},{"name":"Shoot","type":"bool"},{"name":"Dead","type":"trigger"}],
  "defaultState": "Move",
  "states": [
    {"name": "Move", "blend": {"x": "Turn", "y": "Forward", "clips": [
      {"clip": {"name":"stand","length":1,"loop":true}, "pos": [0, 0]},
      {"clip": {"name":"walk1","length":1,"loop":true,
                "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 1]]},
                "events": [{"time":0.25,"function":"LeftFoot"},{"time":0.75,"function":"RightFoot"}]},
       "pos": [0, 1]}]}},
    {"name": "Dead", "clip": {"name":"down","length":1,"loop":false}}
  ],
  "anyState": [{"to":"Dead","duration":0.1,"conditions":[{"param":"Dead","mode":"if"}]}]
})";

// Throws instead of returning null, so a mistake in the JSON stops the test with the parser's own
// message rather than as a missing controller later on.
inline std::shared_ptr<AnimatorController> TestController(const char* json) {
  std::string error;
  auto c = AnimatorController::FromJson(json, error);
  if (!c) throw std::runtime_error("test controller: " + error);
  return c;
}

// Long enough that it never ends inside a test, so each play is one event.
inline std::shared_ptr<AudioClip> TestClip(const std::string& name, float seconds = 20) {
  // The clip holds 1000 samples per second of length, so the default 20 s makes 20,000 samples,
  // each 0.1 rather than silence.
  return std::make_shared<AudioClip>(name, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

// False as soon as one component is NaN or infinite. A plain range check can miss NaN, because
// every ordering comparison with it is false.
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CombatWorld {
 public:
  CombatWorld() {
    // These are static and outlive a world, so a button held or a line logged by an earlier test
    // would otherwise still be there in this one.
    Log::Clear();
    VirtualInput::ResetAll();
    Input::ResetAll();
    Application::Reset();
    // The process id separates test programs running side by side, and the counter separates
    // worlds within one program: the third world of process 4242 gets combat-test-4242-2.
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("combat-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    store = std::make_unique<Store>((dir_ / "store.json").string());
    Store::SetCurrent(store.get());
    // Both vectors grow together, so outcomes[i] was reported at outcomeTimes[i]. The lambda holds
    // `this`, which is why the destructor must replace the listener.
    GameManager::SetOutcomeListener([this](bool status) {
      outcomes.push_back(status);
      outcomeTimes.push_back(Time::time());
    });

    // The hub stays asleep: only `instance`, `activePlayer` and the
    // shooting-control list take part in on-foot combat.
    hub = &engine.CreateObject("GameManager");
    // Switched off before GameManager is added, so the component is never attached to an active
    // object.
    hub->SetActive(false);
    gm = &hub->AddComponent<GameManager>();
    GameManager::instance = gm;

    camObject = &engine.CreateObject("Main Camera");
    camObject->transform().SetPosition({0, 3, -8});
    camera = &camObject->AddComponent<Camera>();
    look = &camObject->AddComponent<TouchLook>();
    follow = &camObject->AddComponent<SmoothFollow>();
    mouseLook = &camObject->AddComponent<SmoothMouseLook>();
    // The only camera behaviour switched off here; it shares its object with follow, look and
    // shake.
    mouseLook->SetEnabled(false);
    shake = &camObject->AddComponent<ShakeObject>();

    // The order is fixed: BuildCharacter uses camObject and follow, and BuildWidgets uses
    // character and player. The hub fields come last because they refer to results of both.
    BuildCharacter();
    BuildWidgets();
    gm->activePlayer = *character;
    gm->disableShoot = {Ref<GameObject>(*fireButton), Ref<GameObject>(*missileButton)};
  }

  // The body runs before any member is destroyed, so the global pointers to the store, the hub and
  // this object are dropped while all three still exist. Removing the folder takes an error code,
  // so a failed delete does not throw out of the destructor.
  ~CombatWorld() {
    GameManager::SetOutcomeListener({});
    GameManager::instance.Reset();
    Store::SetCurrent(nullptr);
    VirtualInput::ResetAll();
    Input::ResetAll();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  // Runs until `seconds` of game time have passed since now.
  void RunFor(double seconds) {
    // Whole frames only, so 0.5 s is 30 steps and 0.01 s still costs one. The small margin absorbs
    // rounding in the summed frame times; without it a sum just under the end would add a 31st
    // step. Zero seconds runs nothing.
    const double end = engine.time() + seconds - 1e-6;
    while (engine.time() < end) engine.Step(kFrame);
  }

  GameObject& Child(const std::string& name, GameObject& parent, Vector3 localPos = {}) {
    GameObject& go = engine.CreateObject(name, &parent.transform());
    go.transform().SetLocalPosition(localPos);
    return go;
  }

  // The position is the middle of the box: a wall at z 8 that is 1 deep has its near face at z
  // 7.5. It gets no tag, so tests can use it as something that takes no damage.
  GameObject& Wall(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
    GameObject& go = engine.CreateObject(name);
    go.SetLayer(layer);
    go.transform().SetPosition(pos);
    go.AddComponent<BoxCollider>().size = size;
    return go;
  }

  // An "Enemy" soldier with health, a muzzle and a bullet template that
  // carries nothing but its name, so shots can be counted.
  EnemyController& Soldier(Vector3 pos, float health = 100, float fireRate = 0.5f) {
    GameObject& go = engine.CreateObject("Soldier");
    go.SetTag("Enemy");
    go.transform().SetPosition(pos);
    go.AddComponent<CapsuleCollider>();
    auto& anim = go.AddComponent<Animator>();
    // No transition uses the two parameters, so the animator stays in Idle; they are declared only
    // so that the names exist.
    anim.controller = TestController(R"({"name":"S","parameters":[{"name":"PlayerInRange","type":"bool"},
      {"name":"EnemyDead","type":"trigger"}],"states":[{"name":"Idle","clip":{"name":"i","length":1}}]})");
    GameObject& muzzle = Child("Muzzle", go, {0, 1.4f, 0.4f});
    auto& e = go.AddComponent<EnemyController>();
    e.target = character->transform();
    e.bullet = ShotTemplate();
    e.bulletSpawnLocation = muzzle.transform();
    e.fireRate = fireRate;
    // Set from the same argument as fireRate, so one number changes both intervals.
    e.fireRateSound = fireRate;
    e.enemyHealth = health;
    return e;
  }

  // Made on first use and then shared by every caller, so counting "Shot" covers all shooters in
  // the world together.
  GameObject& ShotTemplate() {
    if (!shotTemplate) shotTemplate = &engine.CreateTemplate("Shot");
    return *shotTemplate;
  }

  // Matches by prefix: searching backwards from position 0 can only succeed at the start, so
  // "Shot" counts "Shot 2" but not "BigShot". The cast is there to reach events() from a const
  // method, and the list is only read.
  int SpawnedThisFrame(const std::string& name) const {
    int n = 0;
    for (const auto& s : const_cast<Engine&>(engine).events().spawned)
      if (s.rfind(name, 0) == 0) ++n;
    return n;
  }

  // Looks at live top-level objects only, so anything under a parent is not counted. DamageTest
  // expects exactly one "Explosion" while a template of that name exists, so it relies on
  // templates staying out of roots().
  int CountRoots(const std::string& prefix) const {
    int n = 0;
    for (GameObject* go : engine.roots())
      if (go->alive() && go->name().rfind(prefix, 0) == 0) ++n;
    return n;
  }

  // Calls the toggle directly, without going through modeButton, so it does not depend on that
  // widget being shown.
  void PressAimToggle() { player->GroundShootingMode(); }

  // Declared first and therefore destroyed last, after the store. The raw pointers below borrow
  // objects made through it and are not cleared when an object is destroyed; hold a Ref where a
  // test must notice removal.
  Engine engine;
  std::unique_ptr<Store> store;
  GameObject* hub = nullptr;
  GameManager* gm = nullptr;
  GameObject* camObject = nullptr;
  Camera* camera = nullptr;
  TouchLook* look = nullptr;
  SmoothFollow* follow = nullptr;
  SmoothMouseLook* mouseLook = nullptr;
  ShakeObject* shake = nullptr;

  GameObject* character = nullptr;
  PlayerController* player = nullptr;
  ThirdPersonUserControl* userControl = nullptr;
  ThirdPersonCharacter* motor = nullptr;
  Rigidbody* body = nullptr;
  Animator* anim = nullptr;
  AudioSource* voice = nullptr;
  ParticleSystem* gun = nullptr;
  BulletScript* gunDamage = nullptr;
  AudioSource* gunAudio = nullptr;
  GameObject* spawnPoint = nullptr;
  GameObject* spawnChild = nullptr;
  GameObject* gunPoint = nullptr;
  GameObject* anchor = nullptr;
  GameObject* upperBody = nullptr;
  GameObject* dummyUpper = nullptr;
  GameObject* missileTemplate = nullptr;
  GameObject* shotTemplate = nullptr;

  GameObject* touchPanel = nullptr;
  GameObject* crossHair = nullptr;
  RectTransform* crossRect = nullptr;
  GameObject* gunMesh = nullptr;
  GameObject* fireButton = nullptr;
  GameObject* missileButton = nullptr;
  GameObject* modeButton = nullptr;
  Image* modeImage = nullptr;
  Slider* healthSlider = nullptr;

  std::vector<bool> outcomes;
  std::vector<float> outcomeTimes;

 private:
  void BuildCharacter() {
    character = &engine.CreateObject("Character");
    character->SetTag("Player");
    character->transform().SetPosition({0, 0, 0});
    body = &character->AddComponent<Rigidbody>();
    // The scene has no floor, so with gravity on the character would fall.
    body->useGravity = false;
    auto& capsule = character->AddComponent<CapsuleCollider>();
    // A height of 1.8 centred at 0.9 spans y 0 to 1.8, which puts the feet at the object's origin.
    capsule.height = 1.8f;
    capsule.radius = 0.3f;
    capsule.center = {0, 0.9f, 0};
    anim = &character->AddComponent<Animator>();
    anim->controller = TestController(kCharacterController);
    voice = &character->AddComponent<AudioSource>();
    voice->playOnAwake = false;

    upperBody = &Child("Spine", *character, {0, 1.1f, 0});
    dummyUpper = &Child("AimPitch", *character, {0, 1.5f, 0});
    anchor = &Child("AimCamAnchor", *character, {0.5f, 1.7f, -1.5f});
    gunPoint = &Child("GunPoint", *character, {0.3f, 1.4f, 0.6f});
    spawnPoint = &Child("BulletSpawn", *character, {0.3f, 1.4f, 0.5f});
    spawnChild = &Child("SpawnChild", *spawnPoint, {0, 0, 0});

    // Same offset as GunPoint. Tests that fire for real place their targets at x 0.3, y 1.4 to
    // line up with it.
    GameObject& gunObject = Child("Bullets", *character, {0.3f, 1.4f, 0.6f});
    gun = &gunObject.AddComponent<ParticleSystem>();
    gun->playOnAwake = false;
    gun->startLifetime = 5;
    // At 0.01 m/s for 5 s a particle drifts about 5 cm, so shots stay near the muzzle and hit
    // nothing distant. A test that needs real hits must raise the speed.
    gun->startSpeed = 0.01f;
    gun->Stop();  // it woke playing; the trigger starts it
    gunDamage = &gunObject.AddComponent<BulletScript>();
    // The gun cases in DamageTest expect exactly this amount per hit.
    gunDamage->damage = 7;
    gunAudio = &gunObject.AddComponent<AudioSource>();
    gunAudio->playOnAwake = false;
    gunAudio->clip = TestClip("shot");

    missileTemplate = &engine.CreateTemplate("Missile");
    auto& mb = missileTemplate->AddComponent<Rigidbody>();
    mb.useGravity = false;
    missileTemplate->AddComponent<SphereCollider>().radius = 0.1f;
    // Longer than the DamageTest runs, so a missile that disappears there did not simply expire.
    missileTemplate->AddComponent<MissileMover>().Lifetime = 30;

    player = &character->AddComponent<PlayerController>();
    userControl = &character->AddComponent<ThirdPersonUserControl>();
    motor = &character->AddComponent<ThirdPersonCharacter>();
    userControl->m_Cam = camObject->transform();
    follow->target = character->transform();

    player->mainCam = camObject->transform();
    player->bulletSpawnPoint = spawnPoint->transform();
    player->bulletGunPoint = gunPoint->transform();
    player->playerUperBody = upperBody->transform();
    player->dumyUperRotation = dummyUpper->transform();
    // Entry 0 is the character itself; entry 1 is the anchor 1.5 m behind it and 1.7 m up.
    player->camTargetObject = {Ref<Transform>(character->transform()), Ref<Transform>(anchor->transform())};
    player->uperBodyRotation = {0, 10, 0};
    player->bullets = *gun;
    player->missile = *missileTemplate;
    player->camShakeBackSpeed = 10;
    player->leftFootStep = TestClip("left");
    player->rightFootStep = TestClip("right");
    player->playerHealth = 100;
  }

  void BuildWidgets() {
    GameObject& canvas = engine.CreateObject("Canvas");
    // Each widget gets its RectTransform here, which crossRect depends on below. The returned
    // reference is to an engine object, so it stays valid after the lambda is gone.
    auto widget = [&](const std::string& name, bool active) -> GameObject& {
      GameObject& go = engine.CreateObject(name, &canvas.transform());
      go.AddComponent<RectTransform>();
      go.SetActive(active);
      return go;
    };
    // The starting state is outside aim mode: panel, crosshair, gun mesh and both fire buttons are
    // hidden, while the mode button and health bar show.
    touchPanel = &widget("touchPannal", false);
    touchPanel->AddComponent<Image>();
    crossHair = &widget("CrossHair", false);
    crossRect = crossHair->GetComponent<RectTransform>().get();
    crossHair->AddComponent<Image>().sprite = "crosshair";
    gunMesh = &Child("GunMesh", *character, {0.3f, 1.4f, 0.3f});
    gunMesh->SetActive(false);
    fireButton = &widget("FireBtn", false);
    // Must be the same name tests pass to VirtualInput, as with "FireMissile" below.
    fireButton->AddComponent<TouchButton>().buttonName = "FireBullets";
    missileButton = &widget("MissileBtn", false);
    missileButton->AddComponent<TouchButton>().buttonName = "FireMissile";
    modeButton = &widget("fireModeBtn", true);
    modeImage = &modeButton->AddComponent<Image>();
    // Differs from overRideSprite, so a test can tell from modeImage whether the sprite was
    // swapped.
    modeImage->sprite = "circle";
    auto& button = modeButton->AddComponent<Button>();
    GameObject& bar = widget("HealthBar", true);
    healthSlider = &bar.AddComponent<Slider>();
    // Matches the playerHealth of 100 set in BuildCharacter, so the bar starts full; change them
    // together.
    healthSlider->maxValue = 100;
    healthSlider->value = 100;

    player->touchPannal = *touchPanel;
    player->crossHair = *crossHair;
    player->gunMesh = *gunMesh;
    player->fireButton = *fireButton;
    player->missileButton = *missileButton;
    player->fireModeBtn = button;
    player->overRideSprite = "crosshair";
    player->playerHealthSlider = *healthSlider;
  }

  std::filesystem::path dir_;
};

}  // namespace combattest
