// The bot: an engine module in the input phase that reads where things are
// and answers only with what a player's thumbs could do. Its hands hold input
// names as a key would (InputBindings), so each reaches the game only through
// the on-screen control standing for it, and only while that control is
// shown: the stick, the look panel, the fire and vehicle buttons, the levers;
// on-screen clicks go through the pointer router. It never calls game
// operations, so a win here means the level can be won by hand.
#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "app/BotRoute.h"
#include "combat/EnemyController.h"
#include "combat/PlayerController.h"
#include "combat/CarDamage.h"
#include "mission/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputModule.h"
#include "platform/packages/car/CarController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchThrottle.h"
#include "vehicles/EnterLeaveCar.h"
#include "vehicles/GetVehicle.h"
#include "vehicles/HeliController.h"
#include "vehicles/HeliWeapons.h"
#include "vehicles/PlaneController.h"
#include "vehicles/TankController.h"

namespace game {

namespace {

using eng::GameObject;
using eng::Vector3;
using Kind = BotStep::Kind;

// The bot's hands: an axis pushed or a button held, as a key bound to it.
void Axis(const char* name, float value) { eng::InputBindings::SetAxis(name, value); }
void Hold(const char* name, bool down) { eng::InputBindings::Hold(name, down); }

const char* const kAxes[] = {"Horizontal", "Vertical", "Look X", "Look Y", "Up/Down"};
const char* const kButtons[] = {"FireBullets", "FireMissile", "Throttle", "Reverse", "SteerLeft", "SteerRight"};

GameObject* Stage() {
  auto gm = GameManager::instance;
  GameObject* s = gm ? gm->activePlayer.get() : nullptr;
  return s && s->activeInHierarchy() ? s : nullptr;
}

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 180.0f / kPi;

float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
float Heading(const Vector3& v) { return std::atan2(v.x, v.z) * kDeg; }

std::string PathOf(const GameObject& o) {
  std::string path = o.name();
  for (eng::Transform* p = o.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
  return path;
}

// Where to put the cross-hair on a target: the middle of its collider.
Vector3 AimPoint(GameObject& target) {
  for (const auto& c : target.components())
    if (auto* col = dynamic_cast<eng::Collider*>(c.get()); col && col->enabled() && !col->isTrigger)
      return col->worldCenter();
  return target.transform().position() + Vector3{0, 1, 0};
}

// A target that still needs shooting: present, shown and not already dying.
bool Alive(GameObject& t) {
  if (!t.activeInHierarchy()) return false;
  if (auto e = t.GetComponent<EnemyController>(); e && e->enemyDead) return false;
  if (auto c = t.GetComponent<CarDamage>(); c && c->dead) return false;
  return true;
}

struct Bot {
  BotRoute route;
  int level = 0;
  double startTime = 0;      // game time and unscaled time when the bot took over
  double startUnscaled = 0;
  size_t index = 0;
  bool stepStarted = false;
  double stepStart = 0;   // game time the current step began
  double waitUntil = 0;   // unscaled time before which the bot only watches (after clicks)
  bool finished = false;
  bool won = false;
  double gameSeconds = 0;
  int coins = 0;
  bool saved = true;  // the store was on disk when the outcome came
  std::string why;
  // Walking: when progress stalls the bot side-steps for a moment.
  Vector3 lastProgressPos;
  double lastProgressTime = 0;
  double sidestepUntil = 0;
  float sidestepSign = 1;
  std::set<const GameObject*> touched;
  bool firing = false;
  // Objective objects are shown only when their turn comes: a step whose
  // object has not been seen yet waits for it, one whose object went away is done.
  bool seen = false;
  // GAME_BOT_TRACE=1 prints the bot's progress once a second (route tuning).
  bool trace = std::getenv("GAME_BOT_TRACE") != nullptr;
  double nextTrace = 0;
  eng::Ref<GameObject> target;  // the one being shot at (trace only)

  // Nullptr when the step is over (its object went away after being seen);
  // sets `waiting` while the object is not shown yet.
  GameObject* Watch(eng::Engine& engine, const std::string& path, bool& waiting) {
    waiting = false;
    GameObject* o = engine.FindByPath(path);
    if (o && o->activeInHierarchy()) {
      seen = true;
      return o;
    }
    waiting = !seen;
    return nullptr;
  }

  void Release() {
    for (const char* a : kAxes) Axis(a, 0);
    for (const char* b : kButtons) Hold(b, false);
    firing = false;
  }
  void Fire(bool on) {
    firing = on;
    Hold("FireBullets", on);
  }
  void Next() {
    Release();
    ++index;
    stepStarted = false;
    seen = false;
    touched.clear();
  }
  void Finish(eng::Engine& engine, bool didWin, const std::string& reason) {
    Release();
    finished = true;
    won = didWin;
    why = reason;
    gameSeconds = engine.time() - startTime;
    if (eng::Store* s = eng::Store::Current()) {
      coins = s->GetInt("Coins");
      saved = !s->hasUnsavedChanges();
    }
  }

  PlayerController* Player() const {
    auto gm = GameManager::instance;
    if (!gm || !gm->activePlayer) return nullptr;
    return gm->activePlayer->GetComponent<PlayerController>().get();
  }

  bool Click(const std::string& path) {
    eng::Engine& engine = eng::Engine::Get();
    GameObject* o = engine.FindByPath(path);
    if (!o || !o->activeInHierarchy()) return false;
    eng::PointerRouter::ScriptClickPath(path);
    waitUntil = engine.unscaledTime() + 0.1;
    return true;
  }

  // Clicks the aim toggle until the mode matches; true once it does and the
  // look has settled in (the aim look ignores input for its first second).
  bool SetAim(eng::Engine& engine, PlayerController& pc, bool on) {
    if (pc.shootingMode != on) {
      if (!pc.fireModeBtn) return false;
      Release();
      Click(PathOf(pc.fireModeBtn->gameObject()));
      aimSince = engine.time();
      return false;
    }
    return !on || engine.time() > aimSince + 1.1;
  }
  double aimSince = -10;
  double landedSince = 0;

  static bool InVolumeOf(GameObject& point) {
    if (auto e = point.GetComponent<EnterLeaveCar>()) return e->playerInVolume();
    if (auto g = point.GetComponent<GetVehicle>()) return g->playerInVolume();
    return false;
  }
  static GameObject* GetInButtonOf(GameObject& point) {
    if (auto e = point.GetComponent<EnterLeaveCar>()) return e->GetInVehicle.get();
    if (auto g = point.GetComponent<GetVehicle>()) return g->GetInVehicle.get();
    return nullptr;
  }

  // One frame of walking towards `target`; true once within `radius`.
  bool Walk(eng::Engine& engine, PlayerController& pc, Vector3 target, float radius) {
    Vector3 p = pc.transform().position();
    Vector3 d = target - p;
    d.y = 0;
    const float dist = Flat(d);
    if (dist <= radius) {
      Axis("Horizontal", 0);
      Axis("Vertical", 0);
      Axis("Look X", 0);
      return true;
    }
    const double now = engine.time();
    if (Flat(p - lastProgressPos) > 0.5f) {
      lastProgressPos = p;
      lastProgressTime = now;
    } else if (now > lastProgressTime + 2.0 && now > sidestepUntil) {
      sidestepUntil = now + 1.0;
      sidestepSign = -sidestepSign;
      lastProgressTime = now;
    }
    Vector3 dn = d * (1.0f / dist);
    if (now < sidestepUntil) dn = Vector3{dn.z * sidestepSign, 0, -dn.x * sidestepSign};
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return false;
    const Vector3 f = cam->transform().forward();
    if (pc.shootingMode) {
      // Aim mode walks along the camera heading: steer with the look stick.
      const float err = eng::Mathf::DeltaAngle(Heading(f), Heading(dn));
      Axis("Look X", eng::Mathf::Clamp(err / 40.0f, -1.0f, 1.0f));
      Axis("Look Y", 0);
      Axis("Horizontal", 0);
      Axis("Vertical", std::fabs(err) < 30 ? 1.0f : 0.0f);
      return false;
    }
    Vector3 fwd{f.x, 0, f.z};
    const float fl = Flat(fwd);
    if (fl < 1e-4f) return false;
    fwd = fwd * (1.0f / fl);
    const Vector3 right{fwd.z, 0, -fwd.x};
    float v = dn.x * fwd.x + dn.z * fwd.z;
    float h = dn.x * right.x + dn.z * right.z;
    const float m = std::max(std::fabs(h), std::fabs(v));
    const float slow = eng::Mathf::Clamp(dist / 2.0f, 0.4f, 1.0f);
    Axis("Horizontal", h / m * slow);
    Axis("Vertical", v / m * slow);
    return false;
  }

  // One frame of turning the aim camera onto `point`; true when on it
  // within `tolerance` degrees.
  bool AimAt(const Vector3& point, float tolerance) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return false;
    const Vector3 c = cam->transform().position();
    const Vector3 f = cam->transform().forward();
    const Vector3 to = point - c;
    const float yawErr = eng::Mathf::DeltaAngle(Heading(f), Heading(to));
    const float pitchErr = std::atan2(to.y, Flat(to)) * kDeg - std::asin(eng::Mathf::Clamp(f.y, -1.0f, 1.0f)) * kDeg;
    Axis("Look X", eng::Mathf::Clamp(yawErr / 45.0f, -1.0f, 1.0f));
    Axis("Look Y", eng::Mathf::Clamp(pitchErr / 45.0f, -1.0f, 1.0f));
    return std::fabs(yawErr) < tolerance && std::fabs(pitchErr) < tolerance;
  }

  // The current stage when it is a running vehicle of that kind, else null.
  static GameObject* CarStage() {
    GameObject* s = Stage();
    return s && (s->GetComponent<eng::CarController>() || s->GetComponent<TankController>()) ? s : nullptr;
  }
  static GameObject* PlaneStage() {
    GameObject* s = Stage();
    if (!s) return nullptr;
    auto plane = s->GetComponent<PlaneController>();
    return plane && plane->enabled() ? s : nullptr;
  }
  static HeliController* HeliStage() {
    GameObject* s = Stage();
    return s ? s->GetComponent<HeliController>().get() : nullptr;
  }

  static float ForwardSpeed(GameObject& vehicle) {
    auto rb = vehicle.GetComponent<eng::Rigidbody>();
    return rb ? Vector3::Dot(rb->velocity(), vehicle.transform().forward()) : 0.0f;
  }

  // The pedals and the wheel are buttons (car and tank panels alike): gas
  // or brake, steer left, right or straight. The wheel is held only while
  // the heading is off by more than a few degrees, so it eases in and out.
  void Pedals(float pedal, float steer) {
    Hold("Throttle", pedal > 0);
    Hold("Reverse", pedal < 0);
    Hold("SteerRight", steer > 0);
    Hold("SteerLeft", steer < 0);
  }

  // One frame at the wheel towards `target`: steer onto it, hold a speed
  // that shrinks with the turn still to make and the distance left; true
  // once within `radius`.
  bool Drive(eng::Engine& engine, GameObject& car, Vector3 target, float radius) {
    const Vector3 p = car.transform().position();
    Vector3 d = target - p;
    d.y = 0;
    const float dist = Flat(d);
    const float speed = ForwardSpeed(car);
    if (dist <= radius) {
      Pedals(speed > 2 ? -1.0f : 0.0f, 0);
      return true;
    }
    const double now = engine.time();
    if (Flat(p - lastProgressPos) > 0.5f) {
      lastProgressPos = p;
      lastProgressTime = now;
    } else if (now > lastProgressTime + 2.0 && now > sidestepUntil) {
      sidestepUntil = now + 1.5;  // stuck on something: back off
      lastProgressTime = now;
    }
    const float err = eng::Mathf::DeltaAngle(Heading(car.transform().forward()), Heading(d));
    if (now < sidestepUntil) {
      Pedals(-1, err > 0 ? -1.0f : 1.0f);
      return false;
    }
    const float wanted = std::fabs(err) > 45 ? 5.0f : eng::Mathf::Clamp(dist * 0.5f, 6.0f, 16.0f);
    float pedal = speed < wanted ? 1.0f : 0.0f;
    if (speed > wanted + 4) pedal = -1.0f;
    Pedals(pedal, err > 3 ? 1.0f : err < -3 ? -1.0f : 0.0f);
    return false;
  }

  // One frame at the helicopter's stick and lever towards `target`: climb
  // or sink to its height (the lever held down only while the sink is slow,
  // since pushing down cuts all lift), turn onto it, and push forward once
  // facing it, pulling back when coming in too fast. True once within
  // `radius` and nearly still.
  bool Hover(HeliController& heli, Vector3 target, float radius) {
    const Vector3 p = heli.transform().position();
    const Vector3 d = target - p;
    const float dist = Flat(d);
    const Vector3 v = heli.GetComponent<eng::Rigidbody>()->velocity();
    const float climb = d.y;
    Axis("Up/Down", climb > 1.5f ? 1.0f : climb < -1.5f && v.y > -3 ? -1.0f : 0.0f);
    // Low over the ground the helicopter neither turns nor pushes on: lift first.
    if (heli.touchingDown() || Clearance(heli) < 3) {
      Axis("Horizontal", 0);
      Axis("Vertical", 0);
      return false;
    }
    const float err = dist > 2 ? eng::Mathf::DeltaAngle(Heading(heli.transform().forward()), Heading(d)) : 0.0f;
    Axis("Horizontal", err > 6 ? 1.0f : err < -6 ? -1.0f : 0.0f);
    const float along = Vector3::Dot(v, heli.transform().forward());
    const float wanted = std::fabs(err) < 25 ? eng::Mathf::Clamp(dist * 0.5f, 0.0f, 12.0f) : 0.0f;
    Axis("Vertical", along > wanted + 1 ? -1.0f : along < wanted - 1 ? 1.0f : 0.0f);
    if (d.magnitude() <= radius && v.magnitude() < 2) {
      Axis("Horizontal", 0);
      Axis("Vertical", 0);
      Axis("Up/Down", 0);
      return true;
    }
    return false;
  }

  // Taps (the tank's missile, a rocket) or holds (the gun) the vehicle's fire
  // button until its shot has left; the cooldown may hold the first press back.
  bool FireOnce(eng::Engine& engine, GameObject& stage, bool rocket) {
    if (auto tank = stage.GetComponent<TankController>()) {
      if (tank->lastMissile() && tank->lastMissile() != shotBefore) {
        Hold("FireMissile", false);
        return true;
      }
      // A press is a new down edge each time: hold and let go on alternate frames.
      fireToggle = !fireToggle;
      Hold("FireMissile", fireToggle);
      return false;
    }
    auto weapons = stage.GetComponentInChildren<HeliWeapons>();
    if (!weapons) return true;
    const int left = rocket ? weapons->Rockets : weapons->Bullets;
    if (ammoBefore < 0) ammoBefore = left;
    if (left < ammoBefore || engine.time() > stepStart + 6) {
      Hold(rocket ? "FireMissile" : "FireBullets", false);
      return true;
    }
    Hold(rocket ? "FireMissile" : "FireBullets", true);
    return false;
  }
  eng::GameObject* shotBefore = nullptr;
  bool fireToggle = false;
  int ammoBefore = -1;

  // Height of the helicopter above whatever is under it (the ground, a roof).
  static float Clearance(const HeliController& heli) {
    eng::RaycastHit hit;
    const Vector3 p = heli.transform().position();
    return eng::Physics::Raycast(p, Vector3{0, -1, 0}, hit, 200.0f) ? hit.distance : 200.0f;
  }

  // One frame of the tank's gunnery on `t`. The gun is fixed in the hull, so
  // the hull is turned onto the target by creeping with the wheel over
  // (backing up when already close), then the tank stands and taps fire; the
  // cooldown spaces the shots.
  void TankShoot(eng::Engine& engine, GameObject& tank, TankController& ctl, GameObject& t, float range) {
    const eng::Transform& gun = ctl.missleSpawnPoint.Checked();
    Vector3 d = AimPoint(t) - gun.position();
    d.y = 0;
    const float dist = Flat(d);
    if (dist > range) {
      Hold("FireMissile", false);
      Drive(engine, tank, t.transform().position(), range * 0.9f);
      return;
    }
    const float err = eng::Mathf::DeltaAngle(Heading(gun.forward()), Heading(d));
    const float tolerance = std::max(0.6f, std::atan2(0.6f, dist) * kDeg);
    const float speed = ForwardSpeed(tank);
    if (std::fabs(err) > tolerance) {
      const float dir = dist < range * 0.5f ? -1.0f : 1.0f;
      const float pedal = std::fabs(speed) < 1.2f ? dir : speed * dir > 2.0f ? -dir : 0.0f;
      Pedals(pedal, (err > 0 ? 1.0f : -1.0f) * dir);
      fireToggle = false;
      Hold("FireMissile", false);
      return;
    }
    Pedals(speed > 0.4f ? -1.0f : speed < -0.4f ? 1.0f : 0.0f, 0);
    fireToggle = !fireToggle;
    Hold("FireMissile", fireToggle);
  }

  // One frame of the helicopter's gunnery on `t`. The guns dip below the
  // nose, so the helicopter holds a height from which their line reaches the
  // target about `range` out, faces it with short taps of the stick, slides
  // forward or back until the line meets it and then fires gun and rockets.
  void HeliShoot(HeliController& heli, GameObject& t, float range) {
    auto weapons = heli.GetComponentInChildren<HeliWeapons>();
    if (!weapons || weapons->WeaponsPivot.empty() || !weapons->WeaponsPivot[0]) return;
    const eng::Transform& gun = weapons->WeaponsPivot[0]->transform();
    const Vector3 aim = AimPoint(t);
    const Vector3 o = gun.position();
    const Vector3 f = gun.forward();
    const Vector3 p = heli.transform().position();
    auto rb = heli.GetComponent<eng::Rigidbody>();
    const Vector3 v = rb->velocity();
    const float dip = std::max(0.05f, -f.y / std::max(0.2f, Flat(f)));
    const float hold = std::min(range, 45.0f);
    const float wantY = aim.y + hold * dip + (p.y - o.y);
    const float climb = wantY - p.y;
    Axis("Up/Down", climb > 0.6f ? 1.0f : climb < -0.6f && v.y > -2 ? -1.0f : 0.0f);
    if (heli.touchingDown() || Clearance(heli) < 3) {
      Axis("Horizontal", 0);
      Axis("Vertical", 0);
      return;
    }
    Vector3 to = aim - o;
    const float flat = Flat(to);
    const float err = eng::Mathf::DeltaAngle(Heading(f), Heading(to));
    const float rate = rb->angularVelocity().y * kDeg;
    // A tap of the stick adds about 2 degrees a second of turn and letting go
    // brakes it, so the turn is held near a rate that shrinks with the error.
    const float wantRate = std::fabs(err) < 0.3f ? 0.0f : eng::Mathf::Clamp(err * 3.0f, -60.0f, 60.0f);
    Axis("Horizontal", rate < wantRate - 1 ? 1.0f : rate > wantRate + 1 ? -1.0f : 0.0f);
    // Where the gun's line comes down to the target's height.
    const float reach = (o.y - aim.y) / dip;
    const float along = Vector3::Dot(v, heli.transform().forward());
    const float wanted = std::fabs(err) < 20 ? eng::Mathf::Clamp((flat - reach) * 0.4f, -5.0f, 8.0f) : 0.0f;
    Axis("Vertical", along > wanted + 0.5f ? -1.0f : along < wanted - 0.5f ? 1.0f : 0.0f);
    const float ahead = Vector3::Dot(to, f);
    const float miss = (to - f * ahead).magnitude();
    const bool on = ahead > 5 && ahead < 110 && miss < 0.9f;
    Hold("FireBullets", on);
    Hold("FireMissile", on && ahead < 58);
  }

  // One frame at the stick towards `target`. The plane turns and pitches in
  // fixed steps while its path lags behind its nose, so the nose is aimed
  // past the target by how far the path still points off it; pitch falls
  // back to level when the stick is let go, so it is held by pulses.
  void Fly(GameObject& plane, Vector3 target) {
    const Vector3 p = plane.transform().position();
    const Vector3 f = plane.transform().forward();
    Vector3 v = plane.GetComponent<eng::Rigidbody>()->velocity();
    if (v.magnitude() < 3) v = f;
    const Vector3 d = target - p;
    const float wantYaw = Heading(d);
    const float yawLag = eng::Mathf::DeltaAngle(Heading(v), wantYaw);
    const float yawErr = eng::Mathf::DeltaAngle(Heading(f), wantYaw + eng::Mathf::Clamp(yawLag, -25.0f, 25.0f));
    Axis("Horizontal", yawErr > 1 ? 1.0f : yawErr < -1 ? -1.0f : 0.0f);
    const float wantPitch = eng::Mathf::Clamp(std::atan2(d.y, Flat(d)) * kDeg, -20.0f, 25.0f);
    const float pitchLag = wantPitch - std::atan2(v.y, Flat(v)) * kDeg;
    const float nose = std::asin(eng::Mathf::Clamp(f.y, -1.0f, 1.0f)) * kDeg;
    const float pitchErr = wantPitch + eng::Mathf::Clamp(pitchLag, -15.0f, 15.0f) - nose;
    // Forward on the stick dips the nose, back raises it.
    Axis("Vertical", pitchErr > 1 ? -1.0f : pitchErr < -1 ? 1.0f : 0.0f);
  }

  // Puts the plane's throttle lever at `value` with one touch; true once the
  // hub has taken the new setting.
  bool Throttle(eng::Engine& engine, float value) {
    auto gm = GameManager::instance;
    if (!gm || gm->controlsCanvas.size() < 2 || !gm->controlsCanvas[1]) return false;
    auto lever = gm->controlsCanvas[1]->gameObject().GetComponentInChildren<eng::TouchThrottle>();
    if (!lever || !lever->gameObject().activeInHierarchy()) return false;
    if (std::fabs(gm->forwardInput - value) < 0.03f) return true;
    const eng::UIRect r = eng::LayoutRectOf(lever->gameObject());
    const float t = eng::Mathf::Clamp(value, 0.01f, 0.99f);
    eng::PointerRouter::ScriptClick({r.x + r.w * 0.5f, r.y + r.h * (1 - t)});
    waitUntil = engine.unscaledTime() + 0.1;
    return false;
  }

  GameObject* Nearest(GameObject& group, const Vector3& from, bool needAlive) {
    GameObject* best = nullptr;
    float bestD = 1e30f;
    for (eng::Transform* t : group.transform().children()) {
      GameObject& o = t->gameObject();
      if (needAlive ? !Alive(o) : (!o.activeInHierarchy() || touched.count(&o))) continue;
      const float d = Flat(o.transform().position() - from);
      if (d < bestD) {
        bestD = d;
        best = &o;
      }
    }
    return best;
  }

  void Tick(eng::Engine& engine) {
    if (finished) return;
    auto gm = GameManager::instance;
    if (!gm) return;
    if (gm->outcome >= 0) {
      Finish(engine, gm->outcome == 1, "");
      return;
    }
    // A dialog that never closes would freeze game time for good.
    if (engine.unscaledTime() > startUnscaled + 3600) {
      Finish(engine, false, "stuck");
      return;
    }
    if (engine.unscaledTime() < waitUntil) return;
    if (index >= route.steps.size()) {
      Release();
      return;
    }
    const BotStep& st = route.steps[index];
    if (!stepStarted) {
      stepStarted = true;
      stepStart = engine.time();
      lastProgressTime = engine.time();
      if (GameObject* stage = Stage()) lastProgressPos = stage->transform().position();
      shotBefore = nullptr;
      if (GameObject* stage = Stage())
        if (auto tank = stage->GetComponent<TankController>()) shotBefore = tank->lastMissile();
      ammoBefore = -1;
    }
    PlayerController* pc = Player();
    if (trace && engine.unscaledTime() >= nextTrace) {
      nextTrace = engine.unscaledTime() + 1.0;
      GameObject* stage = gm->activePlayer.get();
      const Vector3 p = stage ? stage->transform().position() : Vector3{};
      float health = -1;
      if (GameObject* t = target.get()) {
        if (auto e = t->GetComponent<EnemyController>()) health = e->enemyHealth;
        if (auto c = t->GetComponent<CarDamage>()) health = c->health;
      }
      Vector3 vel{}, fwd{};
      if (stage) {
        fwd = stage->transform().forward();
        if (auto rb = stage->GetComponent<eng::Rigidbody>()) vel = rb->velocity();
      }
      std::fprintf(stderr,
                   "bot t=%.1f step %zu (line %d) %s %.1f %.1f %.1f v %.1f %.1f %.1f fwd %.2f %.2f %.2f health %.0f aim %d fire %d "
                   "target %s %.0f\n",
                   engine.time(), index, st.line, stage ? stage->name().c_str() : "-", p.x, p.y, p.z, vel.x, vel.y, vel.z, fwd.x,
                   fwd.y, fwd.z, pc ? pc->playerHealth : 0.0f, pc ? int(pc->shootingMode) : -1, int(firing),
                   target ? target->name().c_str() : "-", health);
    }
    switch (st.kind) {
      case Kind::Click: {
        if (Click(st.path)) {
          Next();
          waitUntil = engine.unscaledTime() + 0.1;
        } else if (st.optional) {
          Next();
        }
        return;
      }
      case Kind::Wait:
        Release();
        if (engine.time() >= stepStart + st.value) Next();
        return;
      case Kind::End:
        Release();
        return;
      case Kind::Throttle:
        if (Throttle(engine, st.value)) Next();
        return;
      case Kind::Board: {
        // Done once a vehicle is the stage; walking needs the character.
        if (!pc) {
          Release();
          if (Stage()) Next();
          return;
        }
        if (!pc->gameObject().activeInHierarchy()) return;
        bool waiting = false;
        GameObject* point = Watch(engine, st.path, waiting);
        if (!point) {
          Release();
          if (!waiting) Next();
          return;
        }
        // In reach once the player stands in this point's own volume with the
        // get-in button up (the button is shared by every point); then press it.
        GameObject* button = GetInButtonOf(*point);
        if (button && button->activeInHierarchy() && InVolumeOf(*point)) {
          Release();
          Click(PathOf(*button));
          return;
        }
        Walk(engine, *pc, point->transform().position(), st.value);
        return;
      }
      case Kind::Leave: {
        GameObject* stage = Stage();
        if (stage && stage->GetComponent<PlayerController>()) {
          Next();
          return;
        }
        Release();
        Click("Canvas/VehicleButtons/GetOutVehicle");
        return;
      }
      case Kind::Fire: {
        GameObject* stage = Stage();
        if (!stage || stage->GetComponent<PlayerController>()) {
          Release();
          return;
        }
        if (FireOnce(engine, *stage, st.value > 0.5f)) Next();
        return;
      }
      case Kind::Land: {
        HeliController* heli = HeliStage();
        if (!heli) {
          Release();
          return;
        }
        // Down in steps: the lever held down cuts the lift, so it is let go
        // whenever the sink gets fast and the hover catches it again.
        const float sink = heli->GetComponent<eng::Rigidbody>()->velocity().y;
        Axis("Horizontal", 0);
        Axis("Vertical", 0);
        Axis("Up/Down", sink > -2.5f || heli->touchingDown() ? -1.0f : 0.0f);
        if (!heli->touchingDown()) landedSince = engine.time();
        else if (engine.time() > landedSince + 1.0) Next();
        return;
      }
      case Kind::DrivePoint:
      case Kind::DriveObject: {
        GameObject* car = CarStage();
        if (!car) {
          Release();
          return;
        }
        Vector3 to{st.x, 0, st.z};
        if (st.kind == Kind::DriveObject) {
          bool waiting = false;
          GameObject* o = Watch(engine, st.path, waiting);
          if (waiting) {
            Release();
            return;
          }
          if (!o) {
            Next();
            return;
          }
          to = o->transform().position();
        }
        if (Drive(engine, *car, to, st.value)) Next();
        return;
      }
      case Kind::FlyPoint:
      case Kind::FlyObject: {
        GameObject* plane = PlaneStage();
        if (HeliController* heli = HeliStage()) {
          Vector3 to{st.x, st.y, st.z};
          float radius = st.value;
          if (st.kind == Kind::FlyObject) {
            bool waiting = false;
            GameObject* o = Watch(engine, st.path, waiting);
            if (!o && !waiting) {
              Next();
              return;
            }
            if (waiting) {
              Release();
              return;
            }
            to = o->transform().position() + Vector3{0, st.value, 0};
            radius = 3;
          }
          if (Hover(*heli, to, radius)) Next();
          return;
        }
        if (st.kind == Kind::FlyPoint) {
          if (!plane) {
            Release();
            return;
          }
          const Vector3 to{st.x, st.y, st.z};
          if ((to - plane->transform().position()).magnitude() <= st.value) Next();
          else Fly(*plane, to);
          return;
        }
        bool waiting = false;
        GameObject* o = Watch(engine, st.path, waiting);
        if (!o && !waiting) {
          Next();
          return;
        }
        if (!plane || waiting) {
          Release();
          return;
        }
        Fly(*plane, o->transform().position() + Vector3{0, st.value, 0});
        return;
      }
      case Kind::Shoot: {
        GameObject* stage = Stage();
        auto tank = stage ? stage->GetComponent<TankController>() : eng::Ref<TankController>();
        HeliController* heli = HeliStage();
        if (!tank && !heli) {
          Release();
          return;
        }
        bool waiting = false;
        GameObject* group = Watch(engine, st.path, waiting);
        GameObject* t = group ? Nearest(*group, stage->transform().position(), true) : nullptr;
        if (waiting) {
          Release();
          return;
        }
        if (!t) {
          Next();
          return;
        }
        target = t;
        if (tank) TankShoot(engine, *stage, *tank, *t, st.value);
        else HeliShoot(*heli, *t, st.value);
        return;
      }
      default:
        break;
    }
    if (!pc || !pc->gameObject().activeInHierarchy() || !pc->deadOnce) {
      Release();
      return;
    }
    switch (st.kind) {
      case Kind::Aim:
        if (SetAim(engine, *pc, st.value > 0.5f)) Next();
        return;
      case Kind::Look: {
        eng::Camera* cam = eng::Camera::main();
        if (!cam || !SetAim(engine, *pc, true)) return;
        const float err = eng::Mathf::DeltaAngle(Heading(cam->transform().forward()), st.value);
        Axis("Look X", eng::Mathf::Clamp(err / 45.0f, -1.0f, 1.0f));
        if (std::fabs(err) < 3) Next();
        return;
      }
      case Kind::GotoPoint:
      case Kind::GotoObject:
        if (!st.until.empty()) {
          GameObject* shown = engine.FindByPath(st.until);
          if (shown && shown->activeInHierarchy()) {
            Next();
            return;
          }
        }
        break;
      default:
        break;
    }
    switch (st.kind) {
      case Kind::GotoPoint:
        if (Walk(engine, *pc, Vector3{st.x, 0, st.z}, st.value)) Next();
        return;
      case Kind::GotoObject: {
        bool waiting = false;
        GameObject* o = Watch(engine, st.path, waiting);
        if (waiting) {
          Release();
          return;
        }
        if (!o || Walk(engine, *pc, o->transform().position(), st.value)) Next();
        return;
      }
      case Kind::Touch: {
        bool waiting = false;
        GameObject* group = Watch(engine, st.path, waiting);
        if (waiting) {
          Release();
          return;
        }
        GameObject* t = group ? Nearest(*group, pc->transform().position(), false) : nullptr;
        if (!t) {
          Next();
          return;
        }
        if (Walk(engine, *pc, t->transform().position(), st.value)) touched.insert(t);
        return;
      }
      case Kind::Kill: {
        bool waiting = false;
        GameObject* group = Watch(engine, st.path, waiting);
        if (waiting) {
          Release();
          return;
        }
        GameObject* t = group ? Nearest(*group, pc->transform().position(), true) : nullptr;
        if (!t) {
          Next();
          return;
        }
        target = t;
        const float dist = Flat(t->transform().position() - pc->transform().position());
        if (!pc->shootingMode && dist > st.value) {
          Walk(engine, *pc, t->transform().position(), st.value);
          return;
        }
        if (!SetAim(engine, *pc, true)) return;
        Axis("Horizontal", 0);
        Axis("Vertical", dist > st.value + 4 ? 1.0f : 0.0f);
        const float tolerance = std::max(1.2f, std::atan2(0.35f, dist) * kDeg);
        const bool on = AimAt(AimPoint(*t), firing ? tolerance * 2 : tolerance);
        if (st.missile) {
          // A press is a down edge: tap the missile button on alternate
          // frames while on target; its own reload spaces the shots.
          fireToggle = on && !fireToggle;
          Hold("FireMissile", fireToggle);
        } else {
          Fire(on);
        }
        return;
      }
      default:
        return;
    }
  }
};

std::unique_ptr<Bot>& TheBot() {
  static std::unique_ptr<Bot> bot;
  return bot;
}

std::unique_ptr<Bot> MakeBot(eng::Engine& engine, int level, std::string& error) {
  auto bot = std::make_unique<Bot>();
  bot->level = level;
  bot->startTime = engine.time();
  bot->startUnscaled = engine.unscaledTime();
  const std::string path = "levels/Level" + std::to_string(level + 1) + ".route";
  if (!bot->route.Load(path, error)) {
    error = "no route for level " + std::to_string(level) + ": " + error;
    return nullptr;
  }
  return bot;
}

std::string LineOf(const Bot& bot, bool coinsSaved) {
  const std::string coins = coinsSaved ? "coins " + std::to_string(bot.coins) : std::string("not saved");
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s level %d in %.1f game seconds, %s%s%s", bot.won ? "won" : "lost", bot.level,
                bot.gameSeconds, coins.c_str(), bot.why.empty() ? "" : ", ", bot.why.c_str());
  return buf;
}

// A whole career: the bot plays the level the hub started, and after each
// win presses the win dialog's next-level button as a player would, then
// takes up the next level's route once that level's hub is running.
struct Career {
  std::function<void(const std::string&)> onLine;
  int level = 0;
  bool advancing = false;
  double advanceSince = 0, nextPress = 0;
  bool done = false;
  bool allWon = false;
  std::string summary;

  void Stop(const std::string& why) {
    done = true;
    summary = why;
  }

  void Tick(eng::Engine& engine) {
    if (done) return;
    if (!advancing) {
      const Bot* bot = TheBot().get();
      if (!bot || !bot->finished) return;
      onLine(LineOf(*bot, bot->saved));
      const std::string coins = bot->saved ? std::to_string(bot->coins) : std::string("not saved");
      if (!bot->won) return Stop("career stopped: level " + std::to_string(level) + " lost, coins " + coins);
      if (level >= 9) {
        allWon = true;
        return Stop("career: ten levels won, final balance " + coins);
      }
      advancing = true;
      advanceSince = engine.unscaledTime();
      nextPress = 0;
      return;
    }
    auto gm = GameManager::instance;
    if (gm && gm->currentLevel == level + 1) {
      std::string error;
      auto bot = MakeBot(engine, level + 1, error);
      if (!bot) return Stop("career stopped: " + error);
      ++level;
      TheBot() = std::move(bot);
      advancing = false;
      return;
    }
    // The press may land while the dialog is still opening: press again a
    // moment later until the next level is under way.
    const std::string next = "Canvas/WinDialog/Box/NextLevelBtn";
    GameObject* button = engine.FindByPath(next);
    if (engine.unscaledTime() >= nextPress && button && button->activeInHierarchy()) {
      eng::PointerRouter::ScriptClickPath(next);
      nextPress = engine.unscaledTime() + 1.0;
    }
    if (engine.unscaledTime() > advanceSince + 120)
      Stop("career stopped: level " + std::to_string(level + 1) + " did not start");
  }
};

std::unique_ptr<Career>& TheCareer() {
  static std::unique_ptr<Career> career;
  return career;
}

class BotModule : public eng::EngineModule {
 public:
  using EngineModule::EngineModule;
  // Before the input module takes its snapshot, so a choice made from the
  // last frame's picture counts in this frame.
  int order() const override { return eng::InputModule::kOrder - 50; }
  void BeginFrame() override {
    if (auto& bot = TheBot()) bot->Tick(engine());
    if (auto& career = TheCareer()) career->Tick(engine());
  }
};

}  // namespace

bool Autoplay::Attach(eng::Engine& engine, int level, std::string& error) {
  auto bot = MakeBot(engine, level, error);
  if (!bot) return false;
  TheCareer().reset();
  TheBot() = std::move(bot);
  engine.Module<BotModule>();
  return true;
}

bool Autoplay::AttachRoute(eng::Engine& engine, int level, const std::string& route, std::string& error) {
  auto bot = std::make_unique<Bot>();
  bot->level = level;
  bot->startTime = engine.time();
  bot->startUnscaled = engine.unscaledTime();
  if (!bot->route.Parse(route, "route", error)) return false;
  TheCareer().reset();
  TheBot() = std::move(bot);
  engine.Module<BotModule>();
  return true;
}

bool Autoplay::AttachCareer(eng::Engine& engine, std::function<void(const std::string&)> onLine, std::string& error) {
  auto gm = GameManager::instance;
  const int level = gm ? gm->currentLevel : 0;
  if (level != 0) {
    error = "a career starts on level 0, not " + std::to_string(level);
    return false;
  }
  auto bot = MakeBot(engine, 0, error);
  if (!bot) return false;
  auto career = std::make_unique<Career>();
  career->onLine = onLine ? std::move(onLine) : [](const std::string&) {};
  TheBot() = std::move(bot);
  TheCareer() = std::move(career);
  engine.Module<BotModule>();
  return true;
}

bool Autoplay::finished() {
  if (const auto& career = TheCareer()) return career->done;
  return TheBot() && TheBot()->finished;
}

bool Autoplay::won() {
  if (const auto& career = TheCareer()) return career->done && career->allWon;
  return TheBot() && TheBot()->finished && TheBot()->won;
}

std::string Autoplay::resultLine(bool coinsSaved) {
  if (const auto& career = TheCareer()) return career->done ? career->summary : std::string();
  const auto& bot = TheBot();
  if (!bot || !bot->finished) return {};
  return LineOf(*bot, coinsSaved);
}

}  // namespace game
