// Label drawing through the interface font; sizes are canvas units, so text
// scales with the window like everything else on the canvas.
#include "platform/ui/Text.h"

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(Text, 0);

void Text::Reflect(ClassBuilder<Text>& b) {
  b.Field("text", &Text::text);
  b.Field("fontSize", &Text::fontSize);
  b.Field("color", &Text::color);
  b.Field("alignment", &Text::alignment);
  b.Field("raycastTarget", &Text::raycastTarget);
}

void Text::Awake() { gameObject().engine().Module<UIModule>(); }

void Text::DrawUI(const UIRect& r, float scale) {
  if (text.empty() || color.a <= 0) return;
  Draw2D::Text(text, r.x, r.y, r.w, r.h, static_cast<float>(fontSize) * scale, color, Mathf::Clamp(alignment, 0, 2));
}

}  // namespace eng
