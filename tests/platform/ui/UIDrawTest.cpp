// Canvas drawing in a real (hidden) window: what is drawn where, hidden
// elements not at all. Skips when no display can be opened; run it under
// scripts/with-display.sh to get one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchStick.h"
#include "support/Display.h"

namespace eng {
namespace {

// Places a coloured image by its top-left corner, y downwards, by anchoring at the parent's
// top-left and negating y. A colour with alpha 0 gives a rect that shows nothing itself, which the
// labels use as a carrier for their text.
GameObject& Box(Engine& e, Transform& parent, const char* name, float x, float y, float w, float h, Color c) {
  GameObject& go = e.CreateObject(name, &parent);
  auto& rt = go.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
  rt.anchoredPosition = {x, -y};
  rt.sizeDelta = {w, h};
  go.AddComponent<Image>().color = c;
  return go;
}

TEST(UIDraw, CanvasesDrawInHierarchyOrderAndSkipHiddenElements) {
  Log::SetEcho(false);
  if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
  Engine engine;
  WindowOptions opt;
  opt.hidden = true;
  opt.vsync = false;
  // Opening can still fail after the display check passed, and that too skips the test rather than
  // failing it.
  if (!Window::Open(engine, opt)) GTEST_SKIP() << "no display";
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  Box(engine, canvas.transform(), "Red", 100, 100, 200, 100, {1, 0, 0, 1});
  Box(engine, canvas.transform(), "BlueOnTop", 250, 100, 100, 100, {0, 0, 1, 1});
  Box(engine, canvas.transform(), "Hidden", 500, 100, 100, 100, {0, 1, 0, 1}).SetActive(false);
  // Nothing below samples the label or the stick; they are in the frame so that text and stick
  // drawing run as well.
  GameObject& label = Box(engine, canvas.transform(), "Label", 100, 300, 400, 60, {0, 0, 0, 0});
  label.AddComponent<Text>().text = "Score: $5 \xEF\xBF\xBD \xC3\xA9";
  GameObject& stick = engine.CreateObject("Stick", &canvas.transform());
  stick.AddComponent<RectTransform>();
  stick.AddComponent<TouchStick>();
  for (int i = 0; i < 2; ++i) engine.Step(1.0 / 60);
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Window::ReadPixels(px, w, h));
  // Pixels per canvas unit, used for both directions. In a window 2560 pixels wide it is 2, and
  // canvas point (150, 150) is read at pixel (300, 300).
  float s = static_cast<float>(w) / 1280.0f;
  // Each pixel takes four bytes and rows run from the top, so the index is (row * width + column)
  // * 4. The fourth byte is left out of the result.
  auto at = [&](float x, float y) {
    int ix = static_cast<int>(x * s), iy = static_cast<int>(y * s);
    const unsigned char* p = &px[(static_cast<size_t>(iy) * w + ix) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  auto red = at(150, 150), blue = at(300, 150), hidden = at(550, 150);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[2], 60);
  EXPECT_GT(blue[2], 200);  // later sibling drawn over the red one
  EXPECT_LT(blue[0], 60);
  // The hidden box is pure green, so drawing it would bring this channel to 255.
  EXPECT_LT(hidden[1], 200);
  Window::Close();
}

// A sentence far wider than its label wraps onto several lines and leaves no
// ink outside the rect, whichever way it is aligned.
TEST(UIDraw, LongLabelWrapsInsideItsRect) {
  Log::SetEcho(false);
  if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
  Engine engine;
  WindowOptions opt;
  opt.hidden = true;
  opt.vsync = false;
  if (!Window::Open(engine, opt)) GTEST_SKIP() << "no display";
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  // Created first so that it lies behind the labels. Against black, any bright pixel must come
  // from the white text.
  Box(engine, canvas.transform(), "Backdrop", 0, 0, 1280, 720, {0, 0, 0, 1});
  const char* sentence =
      "The courier left the harbour plans in a briefcase near the old house, pick it up before the patrol "
      "returns and bring it to the extraction point on the hill";
  struct Label {
    float x, y;
    int align, valign;
  };
  // The columns are 400 apart and 240 wide, leaving a gap of 160. At one pixel per unit, the
  // 60-pixel margin searched around a label therefore stops short of its neighbour. Each label
  // also takes a different pair of alignments.
  const Label labels[] = {{100, 100, 0, 0}, {500, 100, 1, 1}, {900, 100, 2, 2}};
  for (const Label& l : labels) {
    GameObject& go = Box(engine, canvas.transform(), "Label", l.x, l.y, 240, 150, {0, 0, 0, 0});
    Text& t = go.AddComponent<Text>();
    t.text = sentence;
    t.fontSize = 22;
    t.color = {1, 1, 1, 1};
    t.alignment = l.align;
    t.verticalAlignment = l.valign;
  }
  for (int i = 0; i < 2; ++i) engine.Step(1.0 / 60);
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Window::ReadPixels(px, w, h));
  const float s = static_cast<float>(w) / 1280.0f;
  // ReadPixels rows run top to bottom like canvas units (see the test above).
  auto ink = [&](int x, int y) {
    const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    // One channel is enough for white on black, and the threshold leaves out the faintest edge
    // pixels of the glyphs.
    return p[0] > 90;
  };
  for (const Label& l : labels) {
    const int x0 = static_cast<int>(l.x * s), x1 = static_cast<int>((l.x + 240) * s);
    const int y0 = static_cast<int>(l.y * s), y1 = static_cast<int>((l.y + 150) * s);
    // Bands are runs of rows with ink, parted by empty rows, so they stand roughly for lines of
    // text. Rows reading no, yes, yes, no, yes give three ink rows and two bands. Text kept on one
    // line would give too few bands to pass.
    int inkRows = 0, bands = 0, outside = 0;
    bool prevRow = false;
    for (int y = std::max(0, y0 - 40); y < std::min(h, y1 + 40); ++y) {
      bool row = false;
      for (int x = std::max(0, x0 - 60); x < std::min(w, x1 + 60); ++x) {
        if (!ink(x, y)) continue;
        // One pixel of slack on each side allows for the truncation when the rect is turned into
        // pixels.
        const bool inside = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
        if (inside) row = true;
        else ++outside;
      }
      if (row) ++inkRows;
      if (row && !prevRow) ++bands;
      prevRow = row;
    }
    EXPECT_EQ(outside, 0) << "label at x " << l.x;
    EXPECT_GE(bands, 3) << "label at x " << l.x << " did not wrap";
    // Guards against a pass on a blank picture, in which the count of outside ink would be zero as
    // well.
    EXPECT_GT(inkRows, 0);
  }
  Window::Close();
}

}  // namespace
}  // namespace eng
