// Written into the scene's sun and render settings each time the level root
// becomes live, so the look follows whichever level the hub activates.
#include "scene/LevelLook.h"

#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace game {

void LevelLook::Apply() {
  if (eng::Light* sun = eng::Light::main()) {
    sun->color = sunColor;
    sun->intensity = sunIntensity;
    sun->transform().SetEulerAngles(sunAngles);
  }
  if (eng::RenderSettings* look = eng::RenderSettings::current()) {
    look->ambientLight = ambientLight;
    look->skyColor = skyColor;
    look->fogColor = fogColor;
    look->fog = true;
    look->fogStart = fogStart;
    look->fogEnd = fogEnd;
  }
}

void LevelLook::OnEnable() { Apply(); }

void LevelLook::Reflect(eng::ClassBuilder<LevelLook>& b) {
  b.Field("sunColor", &LevelLook::sunColor)
      .Field("sunIntensity", &LevelLook::sunIntensity)
      .Field("sunAngles", &LevelLook::sunAngles)
      .Field("ambientLight", &LevelLook::ambientLight)
      .Field("skyColor", &LevelLook::skyColor)
      .Field("fogColor", &LevelLook::fogColor)
      .Field("fogStart", &LevelLook::fogStart)
      .Field("fogEnd", &LevelLook::fogEnd)
      .Op("Apply", &LevelLook::Apply);
}

ENG_COMPONENT(LevelLook, 0);

}  // namespace game
