// A directional light shining along its object's forward axis. The renderer
// uses the first live one (with its shadow map when `shadows` is set).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

template <class C> class ClassBuilder;

class Light : public Component {
 public:
  Light();
  ~Light() override;
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;

  // First live light of the current engine, or null.
  static Light* main();

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(ClassBuilder<Light>& b);

 private:
  unsigned long long order_ = 0;
};

}  // namespace eng
