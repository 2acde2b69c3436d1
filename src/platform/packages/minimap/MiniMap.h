// The mini-map in a corner of the interface: centred on a target the game
// hands over through a provider (the package names no game class), turned
// with the target's heading, showing every shown marker in range and the
// far ones pinned to the rim. Blips are computed headless; drawing happens
// only where a renderer runs the overlays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

class MiniMapMarker;

class MiniMap : public Component {
 public:
  float range = 150;                       // world units from the centre to the rim
  float size = 200;                        // diameter in canvas pixels (1280 x 720 reference)
  Vector2 margin{20, 20};                  // gap to the top-right corner, canvas pixels
  bool rotateWithTarget = true;            // target heading points up on the map
  Color backgroundColor{0.05f, 0.1f, 0.05f, 0.6f};
  Color rimColor{1, 1, 1, 0.8f};
  Color targetColor{1, 1, 1, 1};
  int overlayOrder = 50;

  // The object the map centres on, asked every frame; empty to clear.
  static void SetTargetProvider(std::function<GameObject*()> provider);
  static GameObject* CurrentTarget();

  struct Blip {
    Vector2 offset;  // canvas pixels from the map centre, +x right, +y up on screen
    Color color;
    float size = 0;
    std::string sprite;
    bool pinned = false;  // beyond range, drawn on the rim
    const MiniMapMarker* marker = nullptr;
  };
  // Where the map is drawn, in canvas units (origin top-left), like a
  // RectTransform's canvasRect.
  UIRect canvasRect() const;
  // The blips of this frame, in hierarchy order; empty without a target.
  std::vector<Blip> Blips() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(ClassBuilder<MiniMap>& b);

 private:
  void Draw() const;
  int overlayId_ = -1;
};

}  // namespace eng
