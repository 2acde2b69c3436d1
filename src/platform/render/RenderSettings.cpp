// Scene look settings registration and the "first live settings" look-up.
#include "platform/render/RenderSettings.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderLive.h"

namespace eng {

// The stamp is taken once, at construction, so re-enabling a component moves it to the end of the
// live list without changing its rank in current().
RenderSettings::RenderSettings() : order_(render_detail::NextOrder()) {}
// Does nothing if OnDisable already removed it, or for the defaults Renderer::Render builds each
// frame, which never enter the list.
RenderSettings::~RenderSettings() { render_detail::RemoveLive(this); }
void RenderSettings::OnEnable() { render_detail::AddLive(this); }
void RenderSettings::OnDisable() { render_detail::RemoveLive(this); }

RenderSettings* RenderSettings::current() {
  RenderSettings* best = nullptr;
  // List order does not matter: with stamps 7 then 3 both live, 3 replaces 7.
  for (RenderSettings* s : render_detail::Live<RenderSettings>())
    if (render_detail::InCurrentEngine(s) && (!best || s->order_ < best->order_)) best = s;
  return best;
}

// order_ is not registered here, so rank comes from construction alone.
void RenderSettings::Reflect(ClassBuilder<RenderSettings>& b) {
  b.Field("ambientLight", &RenderSettings::ambientLight);
  b.Field("skyColor", &RenderSettings::skyColor);
  b.Field("fogColor", &RenderSettings::fogColor);
  b.Field("fog", &RenderSettings::fog);
  b.Field("fogStart", &RenderSettings::fogStart);
  b.Field("fogEnd", &RenderSettings::fogEnd);
  b.Field("gradientSky", &RenderSettings::gradientSky);
  b.Field("clouds", &RenderSettings::clouds);
}

ENG_COMPONENT(RenderSettings, 0);

}  // namespace eng
