// Camera registration, the main-camera choice and the screen conversions.
// The conversions read the Screen size rather than the window so headless
// runs project exactly as a 1280 x 720 window would.
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderLive.h"
#include "platform/render/Screen.h"

namespace eng {

Camera::Camera() : order_(render_detail::NextOrder()) {}
Camera::~Camera() { render_detail::RemoveLive(this); }
void Camera::OnEnable() { render_detail::AddLive(this); }
void Camera::OnDisable() { render_detail::RemoveLive(this); }

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : render_detail::Live<Camera>()) {
    if (!render_detail::InCurrentEngine(c)) continue;
    if (!best || c->depth > best->depth || (c->depth == best->depth && c->order_ < best->order_)) best = c;
  }
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : render_detail::Live<Camera>())
    if (render_detail::InCurrentEngine(c)) out.push_back(c);
  return out;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Scale of the camera object must not squash the view.
  const Transform& t = transform();
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Vector4 clip = projectionMatrix() * Vector4(v.x, v.y, v.z, 1.0f);
  const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const float nx = clip.x / w, ny = clip.y / w;
  return {(nx + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
          (ny + 1.0f) * 0.5f * static_cast<float>(Screen::height()), v.z};
}

namespace {
// Camera-space direction (z = 1) under a pixel.
Vector3 ViewDirection(const Camera& cam, const Vector3& screen) {
  const float nx = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
  const float t = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f);
  return {nx * t * cam.aspect(), ny * t, 1.0f};
}
}  // namespace

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Vector3 local = ViewDirection(*this, screen) * screen.z;
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  // Starts on the near plane, as things closer than it are never drawn.
  const Vector3 dir = ViewDirection(*this, screen);
  const Transform& t = transform();
  Ray r;
  r.origin = t.position() + t.rotation() * (dir * nearClipPlane);
  r.direction = (t.rotation() * dir).normalized();
  return r;
}

void Camera::Reflect(ClassBuilder<Camera>& b) {
  b.Field("fieldOfView", &Camera::fieldOfView);
  b.Field("nearClipPlane", &Camera::nearClipPlane);
  b.Field("farClipPlane", &Camera::farClipPlane);
  b.Field("depth", &Camera::depth);
}

ENG_COMPONENT(Camera, 0);

}  // namespace eng
