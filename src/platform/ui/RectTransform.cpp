// Rect layout: each element's rect comes from its parent's, so nested
// anchors compose; computed on demand (interfaces are small and this keeps
// layout always in step with code that moves elements).
#include "platform/ui/RectTransform.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"

namespace eng {

ENG_COMPONENT(RectTransform, 0);

void RectTransform::Reflect(ClassBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin);
  b.Field("anchorMax", &RectTransform::anchorMax);
  b.Field("pivot", &RectTransform::pivot);
  b.Field("anchoredPosition", &RectTransform::anchoredPosition);
  b.Field("sizeDelta", &RectTransform::sizeDelta);
}

// Parent rect P (top-left origin) -> child rect, laying out bottom-up.
UIRect PlaceInParent(const RectTransform& rt, const UIRect& p) {
  // Work in y-up space inside P: bottom = 0.
  float aminX = p.w * rt.anchorMin.x, aminY = p.h * rt.anchorMin.y;
  float amaxX = p.w * rt.anchorMax.x, amaxY = p.h * rt.anchorMax.y;
  float w = amaxX - aminX + rt.sizeDelta.x;
  float h = amaxY - aminY + rt.sizeDelta.y;
  float pivX = aminX + (amaxX - aminX) * rt.pivot.x + rt.anchoredPosition.x;
  float pivY = aminY + (amaxY - aminY) * rt.pivot.y + rt.anchoredPosition.y;
  float minX = pivX - rt.pivot.x * w;
  float minY = pivY - rt.pivot.y * h;
  return {p.x + minX, p.y + (p.h - (minY + h)), w, h};
}

UIRect LayoutRectOf(const GameObject& go) {
  Vector2 size = Canvas::canvasSize();
  if (Ref<Canvas> c = go.GetComponent<Canvas>(); c && c->enabled()) return {0, 0, size.x, size.y};
  const Transform* parent = go.transform().parent();
  UIRect p = parent ? LayoutRectOf(parent->gameObject()) : UIRect{0, 0, size.x, size.y};
  Ref<RectTransform> rt = go.GetComponent<RectTransform>();
  return rt ? PlaceInParent(*rt, p) : p;
}

UIRect RectTransform::canvasRect() const { return LayoutRectOf(gameObject()); }

UIRect RectTransform::screenRect() const {
  UIRect r = canvasRect();
  float s = Canvas::scaleFactor();
  return {r.x * s, r.y * s, r.w * s, r.h * s};
}

}  // namespace eng
