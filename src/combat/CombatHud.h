// What the player's shooting and being shot look like on the screen: a hit
// marker at the cross-hair, a red edge on the side the damage came from, a
// short kill notice, and the cross-hair fading in over the second in which
// aim mode does not yet take look input. Weapons and projectiles report to
// `instance`; damage is read off the health bar, so every source shows.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

class CombatHud : public eng::Component, public eng::IUIDrawable {
 public:
  static inline eng::Ref<CombatHud> instance;

  eng::Ref<eng::GameObject> crossHair;
  eng::Ref<eng::Slider> healthSlider;
  eng::Ref<eng::Text> killText;
  float hitMarkerSeconds = 0.25f;
  float killNoticeSeconds = 1.6f;
  float damageEdgeSeconds = 0.7f;
  float aimFadeSeconds = 1.0f;  // the aim look's dead second
  eng::Color hitColor{1, 1, 1, 1};
  eng::Color killColor{1, 0.25f, 0.2f, 1};
  eng::Color edgeColor{0.85f, 0.05f, 0.05f, 0.75f};

  // A shot of the player's struck a target; `kill` when it finished it.
  void ShowHitMarker(bool kill);
  // "ENEMY DOWN" and the like, for a moment.
  void ShowKillNotice(const std::string& text);
  // A shot of the player's struck `target` (after its damage was dealt): a
  // marker if the shot hurts it (a soldier, a car, a container for the gun
  // but not for missiles), red with a kill notice the first time it is found dead.
  void ReportHit(eng::GameObject& target, bool hurtsContainers);
  // A shot reached the player from `worldPoint` (the shooter); the next drop
  // of the health bar is shown on that side.
  void NoteIncoming(const eng::Vector3& worldPoint);

  // Shares of the red edge on each side for damage from `worldPoint` seen by
  // a camera at `camPos` looking along `camForward` (flat): left, right, top
  // (ahead), bottom (behind); they sum to at least 1.
  struct Edges { float left = 0, right = 0, top = 0, bottom = 0; };
  static Edges EdgesFor(const eng::Vector3& worldPoint, const eng::Vector3& camPos, const eng::Vector3& camForward);

  // Read back by tests and the drawing.
  float crossHairAlpha() const { return crossHairAlpha_; }
  bool hitMarkerShown() const;
  Edges damageEdges() const;

  void Awake() override;
  void Update() override;
  void DrawUI(const eng::UIRect& r, float scale) override;

  static void Reflect(eng::ClassBuilder<CombatHud>& b);

 private:
  double hitAt_ = -1e9, killNoticeAt_ = -1e9, damageAt_ = -1e9, incomingAt_ = -1e9;
  bool lastHitKill_ = false;
  bool hasIncoming_ = false;
  eng::Vector3 incoming_;
  Edges edges_;
  float lastHealth_ = -1;
  bool crossHairWasShown_ = false;
  std::vector<eng::Ref<eng::GameObject>> announced_;  // kills already noticed
  double aimShownAt_ = 0;
  float crossHairBaseAlpha_ = -1;
  float crossHairAlpha_ = 1;
};

}  // namespace game
