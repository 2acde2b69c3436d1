// Scene-wide look: ambient light, sky, distance fog. One per scene; the first
// live one counts. The plain sky is the clear colour; the gradient sky runs
// from the fog colour at the horizon to the sky colour overhead, with a glow
// round the sun and drifting clouds, so distant ground melts into the haze.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

template <class C> class ClassBuilder;

class RenderSettings : public Component {
 public:
  RenderSettings();
  ~RenderSettings() override;
  Color ambientLight = Color(0.35f, 0.37f, 0.42f, 1.0f);
  Color skyColor = Color(0.53f, 0.72f, 0.90f, 1.0f);
  Color fogColor = Color(0.62f, 0.70f, 0.78f, 1.0f);
  bool fog = false;
  float fogStart = 50.0f;
  float fogEnd = 400.0f;
  bool gradientSky = false;
  float clouds = 0.0f;  // cloud cover of the gradient sky, 0 clear .. 1 overcast

  // First live settings of the current engine, or null (defaults apply).
  static RenderSettings* current();

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<RenderSettings>& b);

 private:
  unsigned long long order_ = 0;
};

}  // namespace eng
