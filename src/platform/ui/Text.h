// A text label on a canvas (UTF-8, drawn with the interface font). Words wrap
// to the rect and nothing is drawn outside it, so a long story line stays in
// its dialog. Labels do not catch the pointer unless asked to, so a caption
// never steals the click meant for what lies under it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

template <class C> class ClassBuilder;

// The lines a label shows: breaks at '\n' and, when maxWidth > 0, at spaces so
// each line fits maxWidth pixels at pixelSize (a word wider than that is cut
// between characters, never inside a UTF-8 sequence). Empty text has no lines.
// Measures with Draw2D::MeasureText, so it gives the same answer headless.
std::vector<std::string> BreakTextLines(const std::string& utf8, float pixelSize, float maxWidth);

class Text : public Component, public IRaycastTarget, public IUIDrawable {
 public:
  std::string text;
  int fontSize = 24;  // canvas units
  Color color{0.196f, 0.196f, 0.196f, 1};
  int alignment = 0;          // 0 left, 1 centre, 2 right (each line)
  int verticalAlignment = 1;  // 0 top, 1 middle, 2 bottom (the block of lines)
  bool wrap = true;           // false: one line per '\n', clipped at the rect
  bool raycastTarget = false;
  // A dark edge around the letters for labels drawn straight over the world.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 2;  // canvas units

  void SetText(const std::string& t) { text = t; }

  void Awake() override;
  bool IsRaycastTarget() const override { return raycastTarget; }
  void DrawUI(const UIRect& r, float scale) override;

  static void Reflect(ClassBuilder<Text>& b);

 private:
  // Breaking re-measures every word, so the last layout is kept until the
  // text, size or width changes.
  std::string laidText_;
  float laidSize_ = -1, laidWidth_ = -1;
  std::vector<std::string> lines_;
};

}  // namespace eng
