// Mini-map blips and drawing. Positions are projected on the ground plane
// relative to the target, so height never moves a blip; the overlay is
// registered while the map is live and scales with the canvas like the rest
// of the interface.
#include "platform/packages/minimap/MiniMap.h"

#include <algorithm>
#include <cmath>

#include "platform/packages/minimap/MiniMapMarker.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

namespace eng {

namespace {
std::function<GameObject*()>& Provider() {
  static std::function<GameObject*()> provider;
  return provider;
}
}  // namespace

void MiniMap::SetTargetProvider(std::function<GameObject*()> provider) { Provider() = std::move(provider); }

GameObject* MiniMap::CurrentTarget() {
  auto& p = Provider();
  if (!p) return nullptr;
  GameObject* t = p();
  return t && t->alive() ? t : nullptr;
}

std::vector<MiniMap::Blip> MiniMap::Blips() const {
  std::vector<Blip> out;
  GameObject* target = CurrentTarget();
  if (!target || range <= 0 || !Engine::Current()) return out;
  const Vector3 centre = target->transform().position();
  // Map axes on the ground: "up" is the target's heading when the map turns with it.
  Vector3 up{0, 0, 1}, right{1, 0, 0};
  if (rotateWithTarget) {
    const float yaw = target->transform().eulerAngles().y * 3.14159265358979f / 180.0f;
    up = Vector3{std::sin(yaw), 0, std::cos(yaw)};
    right = Vector3{std::cos(yaw), 0, -std::sin(yaw)};
  }
  const float radius = size * 0.5f;
  for (const auto& ref : MiniMapMarker::All(*Engine::Current())) {
    const MiniMapMarker* m = ref.get();
    if (!m || !m->shown() || &m->gameObject() == target) continue;
    Vector3 p;
    if (!m->WorldPosition(centre, p)) continue;
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    Vector2 offset{(dx * right.x + dz * right.z) * radius / range, (dx * up.x + dz * up.z) * radius / range};
    Blip b;
    const float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (len > radius) {
      offset = Vector2{offset.x * radius / len, offset.y * radius / len};
      b.pinned = true;
    }
    b.offset = offset;
    b.color = m->color;
    b.size = m->size;
    b.sprite = m->sprite;
    b.marker = m;
    out.push_back(b);
  }
  return out;
}

void MiniMap::OnEnable() {
  if (overlayId_ < 0) overlayId_ = Renderer::AddOverlay(overlayOrder, [this] { Draw(); });
}

void MiniMap::OnDisable() {
  if (overlayId_ >= 0) Renderer::RemoveOverlay(overlayId_);
  overlayId_ = -1;
}

void MiniMap::OnDestroy() { OnDisable(); }

UIRect MiniMap::canvasRect() const {
  const float width = Canvas::canvasSize().x;
  return {width - margin.x - size, margin.y, size, size};
}

void MiniMap::Draw() const {
  GameObject* target = CurrentTarget();
  if (!target) return;
  // Canvas units, scaled as the canvas is, so the map keeps its place among
  // the other controls on every screen shape.
  const float scale = Canvas::scaleFactor();
  const UIRect r = canvasRect();
  const float d = r.w * scale;
  const float left = r.x * scale;
  const float top = r.y * scale;
  const float cx = left + d * 0.5f, cy = top + d * 0.5f;
  Draw2D::Sprite("circle", left, top, d, d, backgroundColor);
  Draw2D::Sprite("ring", left, top, d, d, rimColor);
  for (const Blip& b : Blips()) {
    const float s = b.size * scale;
    Draw2D::Sprite(b.sprite, cx + b.offset.x * scale - s * 0.5f, cy - b.offset.y * scale - s * 0.5f, s, s, b.color);
  }
  const float t = 16 * scale;
  Draw2D::Sprite("arrow", cx - t * 0.5f, cy - t * 0.5f, t, t, targetColor);
}

void MiniMap::Reflect(ClassBuilder<MiniMap>& b) {
  b.Field("range", &MiniMap::range)
      .Field("size", &MiniMap::size)
      .Field("margin", &MiniMap::margin)
      .Field("rotateWithTarget", &MiniMap::rotateWithTarget)
      .Field("backgroundColor", &MiniMap::backgroundColor)
      .Field("rimColor", &MiniMap::rimColor)
      .Field("targetColor", &MiniMap::targetColor)
      .Field("overlayOrder", &MiniMap::overlayOrder);
}

ENG_COMPONENT(MiniMap, 0);

}  // namespace eng
