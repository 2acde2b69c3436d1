// Drawing of panels and images, tinted by a Button on the same object so a
// pressed or disabled button shows it without extra setup.
#include "platform/ui/Image.h"

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(Image, 0);

void Image::Reflect(ClassBuilder<Image>& b) {
  b.Field("color", &Image::color);
  b.Field("sprite", &Image::sprite);
  b.Field("overrideSprite", &Image::overrideSprite);
  b.Field("raycastTarget", &Image::raycastTarget);
  b.Field("filled", &Image::filled);
  b.Field("fillAmount", &Image::fillAmount);
}

void Image::Awake() { gameObject().engine().Module<UIModule>(); }

void Image::DrawUI(const UIRect& r, float) {
  Color c = color;
  if (Ref<Button> b = GetComponent<Button>(); b && b->isLive()) {
    Color t = b->currentTint();
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  float w = filled ? r.w * Mathf::Clamp01(fillAmount) : r.w;
  if (w <= 0 || r.h <= 0 || c.a <= 0) return;
  const std::string& s = activeSprite();
  if (s.empty()) Draw2D::Rect(r.x, r.y, w, r.h, c);
  else Draw2D::Sprite(s, r.x, r.y, w, r.h, c);
}

}  // namespace eng
