// Every fixed label of the in-mission dialogs and HUD, laid out as it is
// drawn, fits its box: a caption that grew or a box that shrank shows up here
// as a cut-off line rather than on a player's screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/GameplayUIWorld.h"

namespace uitest {
namespace {

TEST(DialogLabels, EveryCaptionFitsItsBox) {
  Progress p;
  Mission run(0);
  int checked = 0;
  run.engine.ForEachObject([&](GameObject& go) {
    Ref<Text> t = go.GetComponent<Text>();
    if (!t || t->text.empty() || t->text == " ") return;
    // Canvas units: the reference canvas is what the boxes are sized for.
    const UIRect r = LayoutRectOf(go);
    const float px = static_cast<float>(t->fontSize);
    const auto lines = BreakTextLines(t->text, px, t->wrap ? r.w : 0.0f);
    const float lineH = Draw2D::MeasureText("", px).y;
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, Draw2D::MeasureText(l, px).x);
    ++checked;
    EXPECT_LE(widest, r.w + 0.5f) << go.name() << " \"" << t->text << "\" is wider than its box";
    // A line may overhang its box a little (ink sits inside the line height);
    // a whole extra line may not.
    EXPECT_LE(static_cast<float>(lines.size()) * lineH, std::max(r.h, lineH) + 0.5f)
        << go.name() << " \"" << t->text << "\" needs " << lines.size() << " lines in a " << r.h << " high box";
  });
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace uitest
