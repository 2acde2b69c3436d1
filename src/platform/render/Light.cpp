// Directional light registration and the "first live light" look-up.
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderLive.h"

namespace eng {

namespace render_detail {
// Counting starts at 1, so no light is handed the field's initial 0.
unsigned long long NextOrder() {
  static unsigned long long next = 1;
  return next++;
}
}  // namespace render_detail

Light::Light() : order_(render_detail::NextOrder()) {}
// Also covers a light destroyed without OnDisable; after a normal disable, this is a second
// removal.
Light::~Light() { render_detail::RemoveLive(this); }
void Light::OnEnable() { render_detail::AddLive(this); }
void Light::OnDisable() { render_detail::RemoveLive(this); }

// The lowest construction number wins, whatever the list order. With 3 and 5 live, 3 is returned;
// disabling it gives 5, and enabling it again brings back 3.
Light* Light::main() {
  Light* best = nullptr;
  for (Light* l : render_detail::Live<Light>())
    if (render_detail::InCurrentEngine(l) && (!best || l->order_ < best->order_)) best = l;
  return best;
}

void Light::Reflect(ClassBuilder<Light>& b) {
  b.Field("color", &Light::color);
  b.Field("intensity", &Light::intensity);
  b.Field("shadows", &Light::shadows);
}

ENG_COMPONENT(Light, 0);

}  // namespace eng
