// Timers run on game time, so the notices wait behind the pause dialog. The
// red edge is a stack of thin strips fading inward: plain rects, no texture.
#include "combat/CombatHud.h"

#include <algorithm>
#include <cmath>

#include "combat/CarDamage.h"
#include "combat/EnemyController.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace {

// How long after a shot touched the player a health drop is still its damage.
constexpr double kIncomingWindow = 0.3;
// More strips give a smoother fade, at the cost of one more rect per strip on every lit side.
constexpr int kEdgeStrips = 12;

eng::Ref<eng::Image> ImageOf(const eng::Ref<eng::GameObject>& go) {
  return go ? go->GetComponent<eng::Image>() : eng::Ref<eng::Image>();
}

}  // namespace

void CombatHud::Awake() { instance = this; }

// Only the time is stored; hitMarkerShown compares it with the clock, so another hit simply
// restarts the display.
void CombatHud::ShowHitMarker(bool kill) {
  hitAt_ = gameObject().engine().time();
  lastHitKill_ = kill;
}

void CombatHud::ShowKillNotice(const std::string& text) {
  killNoticeAt_ = gameObject().engine().time();
  if (killText) killText->SetText(text);
}

// Reads the target's death flag, so it has to be called after the damage was applied. The tag is
// checked before the component is fetched, and a target that is neither a soldier nor a wreck
// leaves without a marker.
void CombatHud::ReportHit(eng::GameObject& target, bool hurtsContainers) {
  // The receivers of the damage table: only a hit that dealt damage is marked.
  bool dead = false;
  const char* notice = "ENEMY DOWN";
  auto soldier = target.CompareTag("Enemy") ? target.GetComponent<EnemyController>() : eng::Ref<EnemyController>();
  auto wreck = target.CompareTag("car") || (hurtsContainers && target.CompareTag("container"))
                   ? target.GetComponent<CarDamage>()
                   : eng::Ref<CarDamage>();
  if (soldier) {
    dead = soldier->enemyDead;
  } else if (wreck) {
    // Gunfire never gets through armour (missiles are what it is for).
    if (hurtsContainers && wreck->armour > 0 && !wreck->dead) return;
    dead = wreck->dead;
    notice = "TARGET DESTROYED";
  } else {
    return;
  }
  // Drops references to targets that have since been destroyed, so the list holds only bodies that
  // can still be hit.
  std::erase_if(announced_, [](const eng::Ref<eng::GameObject>& r) { return !r; });
  // A killed target stays in the scene for a second or two. The first report finds it dead and
  // unlisted, giving the red marker and the notice; the next one finds it listed and shows
  // nothing.
  const bool firstKill = dead && std::none_of(announced_.begin(), announced_.end(),
                                              [&](const eng::Ref<eng::GameObject>& r) { return r.get() == &target; });
  // A target already down takes no marker: the shot hit a body, not an enemy.
  if (dead && !firstKill) return;
  ShowHitMarker(firstKill);
  if (firstKill) {
    announced_.emplace_back(&target);
    ShowKillNotice(notice);
  }
}

// Keeps only the latest shot. Nothing is drawn until Update sees the health bar drop.
void CombatHud::NoteIncoming(const eng::Vector3& worldPoint) {
  incoming_ = worldPoint;
  incomingAt_ = gameObject().engine().time();
  hasIncoming_ = true;
}

CombatHud::Edges CombatHud::EdgesFor(const eng::Vector3& worldPoint, const eng::Vector3& camPos,
                                     const eng::Vector3& camForward) {
  eng::Vector3 f{camForward.x, 0, camForward.z};
  eng::Vector3 d{worldPoint.x - camPos.x, 0, worldPoint.z - camPos.z};
  Edges e;
  // With the shooter straight above or the camera looking straight down, no flat direction exists
  // to normalise, so all sides light up equally.
  if (f.sqrMagnitude() < 1e-8f || d.sqrMagnitude() < 1e-8f) {
    e.left = e.right = e.top = e.bottom = 0.5f;
    return e;
  }
  f = f.normalized();
  d = d.normalized();
  // The flat forward turned a quarter to the right: (0,0,1) gives (1,0,0). A shooter at (3,0,4)
  // from a camera at the origin facing +z then yields right 0.6 and top 0.8, with left and bottom
  // 0.
  const eng::Vector3 right{f.z, 0, -f.x};
  const float x = eng::Vector3::Dot(d, right), z = eng::Vector3::Dot(d, f);
  e.right = std::max(0.0f, x);
  e.left = std::max(0.0f, -x);
  e.top = std::max(0.0f, z);
  e.bottom = std::max(0.0f, -z);
  return e;
}

bool CombatHud::hitMarkerShown() const { return gameObject().engine().time() - hitAt_ < hitMarkerSeconds; }

CombatHud::Edges CombatHud::damageEdges() const {
  // Falls from 1 to 0 over `damageEdgeSeconds`: 0.35 s into the default 0.7 s, the edges are at
  // half strength. The lower bound on the divisor avoids dividing by zero, and the far-past
  // initial `damageAt_` keeps the edges dark before the first damage.
  const float k = 1.0f - static_cast<float>(gameObject().engine().time() - damageAt_) / std::max(damageEdgeSeconds, 1e-3f);
  if (k <= 0) return {};
  return {edges_.left * k, edges_.right * k, edges_.top * k, edges_.bottom * k};
}

void CombatHud::Update() {
  const double now = gameObject().engine().time();

  if (healthSlider) {
    const float health = healthSlider->value;
    // `lastHealth_` starts at -1, so the first reading only sets the baseline. The small tolerance
    // ignores float noise, and a rise in health just moves the baseline.
    if (lastHealth_ >= 0 && health < lastHealth_ - 1e-4f) {
      damageAt_ = now;
      eng::Camera* cam = eng::Camera::main();
      if (hasIncoming_ && now - incomingAt_ <= kIncomingWindow && cam) {
        const eng::Transform& t = cam->transform();
        edges_ = EdgesFor(incoming_, t.position(), t.forward());
      } else {
        edges_ = {0.5f, 0.5f, 0.5f, 0.5f};
      }
      // One noted shot explains one drop. Without this, a second drop within the window from
      // another cause would be shown on the old shooter's side.
      hasIncoming_ = false;
    }
    lastHealth_ = health;
  }

  if (killText) {
    // With the default 1.6 s the notice is opaque until 1.2 s, then fades over the last 0.4 s; at
    // 1.4 s its alpha is 0.5.
    const float age = static_cast<float>(now - killNoticeAt_);
    // Faded by alpha rather than switched off, so the notice adds nothing to
    // the trace's list of objects shown and hidden.
    killText->color.a = age < killNoticeSeconds ? eng::Mathf::Clamp01((killNoticeSeconds - age) / 0.4f) : 0.0f;
  }

  const bool shown = crossHair && crossHair->activeInHierarchy();
  // Only the change from hidden to shown restarts the fade; setting the time on every frame would
  // hold the cross-hair at its faintest.
  if (shown && !crossHairWasShown_) aimShownAt_ = now;
  crossHairWasShown_ = shown;
  if (auto image = ImageOf(crossHair)) {
    // The image's own alpha is read once, before the first write below. Reading it again later
    // would multiply an already faded value and darken the cross-hair frame by frame.
    if (crossHairBaseAlpha_ < 0) crossHairBaseAlpha_ = image->color.a;
    const float t = aimFadeSeconds > 0 ? static_cast<float>(now - aimShownAt_) / aimFadeSeconds : 1.0f;
    // Starts at 0.15 so the cross-hair is faintly visible at once; halfway through the fade it is
    // 0.575.
    crossHairAlpha_ = shown ? 0.15f + 0.85f * eng::Mathf::Clamp01(t) : 1.0f;
    image->color.a = crossHairBaseAlpha_ * crossHairAlpha_;
  }
}

void CombatHud::DrawUI(const eng::UIRect& r, float scale) {
  const Edges e = damageEdges();
  // Sized by the shorter side, so the band is equally thick on all four edges: a 1920 by 1080 area
  // gives 172.8, or 14.4 per strip.
  const float band = 0.16f * std::min(r.w, r.h);
  const float step = band / kEdgeStrips;
  for (int i = 0; i < kEdgeStrips; ++i) {
    // Strip 0 lies on the screen border at full strength, and the innermost one is down to a
    // twelfth.
    const float fade = 1.0f - static_cast<float>(i) / kEdgeStrips;
    const float o = step * static_cast<float>(i);
    auto strip = [&](float share, float x, float y, float w, float h) {
      if (share <= 0) return;
      eng::Color c = edgeColor;
      c.a *= std::min(1.0f, share) * fade;
      eng::Draw2D::Rect(x, y, w, h, c);
    };
    strip(e.left, r.x + o, r.y, step, r.h);
    // The offset is mirrored, with one more step taken off, so that strip 0 ends exactly at the
    // right border.
    strip(e.right, r.x + r.w - o - step, r.y, step, r.h);
    strip(e.top, r.x, r.y + o, r.w, step);
    strip(e.bottom, r.x, r.y + r.h - o - step, r.w, step);
  }

  if (hitMarkerShown()) {
    // The middle of the drawing area is the fallback for when no cross-hair is shown, such as a
    // hit made outside aim mode.
    float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    if (crossHair && crossHair->activeInHierarchy()) {
      if (auto rt = crossHair->GetComponent<eng::RectTransform>()) {
        const eng::UIRect c = rt->screenRect();
        cx = c.x + c.w * 0.5f;
        cy = c.y + c.h * 0.5f;
      }
    }
    const float size = (lastHitKill_ ? 64.0f : 48.0f) * scale;
    const eng::Color color = lastHitKill_ ? killColor : hitColor;
    // A dark copy shifted by one scaled unit goes first, so the coloured marker lands on top and
    // stands out from a bright background.
    eng::Draw2D::Sprite("hitmarker", cx - size * 0.5f + scale, cy - size * 0.5f + scale, size, size, {0, 0, 0, 0.6f});
    eng::Draw2D::Sprite("hitmarker", cx - size * 0.5f, cy - size * 0.5f, size, size, color);
  }
}

// Registers the references and tuning values only; timers and the list of announced kills are
// run-time state and start from their defaults.
void CombatHud::Reflect(eng::ClassBuilder<CombatHud>& b) {
  b.Field("crossHair", &CombatHud::crossHair)
      .Field("healthSlider", &CombatHud::healthSlider)
      .Field("killText", &CombatHud::killText)
      .Field("hitMarkerSeconds", &CombatHud::hitMarkerSeconds)
      .Field("killNoticeSeconds", &CombatHud::killNoticeSeconds)
      .Field("damageEdgeSeconds", &CombatHud::damageEdgeSeconds)
      .Field("aimFadeSeconds", &CombatHud::aimFadeSeconds)
      .Field("hitColor", &CombatHud::hitColor)
      .Field("killColor", &CombatHud::killColor)
      .Field("edgeColor", &CombatHud::edgeColor);
}

ENG_COMPONENT(CombatHud, 0);

}  // namespace game
