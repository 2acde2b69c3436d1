// A perspective view of the world. The live camera with the highest depth is
// the one drawn (ties: the first created). The screen conversions use the
// Screen size, so they give the same answers headless as in a window.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace eng {

template <class C> class ClassBuilder;

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;

  // Live camera of the current engine with the highest depth, or null.
  static Camera* main();
  // Every live camera of the current engine.
  static std::vector<Camera*> allCameras();

  // Pixels with the origin bottom-left; z = distance along forward (metres).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // From the camera position through the pixel (x, y); screen z is ignored.
  Ray ScreenPointToRay(const Vector3& screen) const;
  // The point at distance screen.z along forward under pixel (x, y).
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;

  float aspect() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;  // view matrix, no scale

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<Camera>& b);

 private:
  unsigned long long order_ = 0;
};

}  // namespace eng
