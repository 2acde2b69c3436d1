// Canvas drawing in a real (hidden) window: what is drawn where, hidden
// elements not at all. Skips when no display can be opened; run it under
// scripts/with-display.sh to get one.
#include <gtest/gtest.h>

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

namespace eng {
namespace {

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
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under scripts/with-display.sh)";
  Engine engine;
  WindowOptions opt;
  opt.hidden = true;
  opt.vsync = false;
  if (!Window::Open(engine, opt)) GTEST_SKIP() << "no display";
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  Box(engine, canvas.transform(), "Red", 100, 100, 200, 100, {1, 0, 0, 1});
  Box(engine, canvas.transform(), "BlueOnTop", 250, 100, 100, 100, {0, 0, 1, 1});
  Box(engine, canvas.transform(), "Hidden", 500, 100, 100, 100, {0, 1, 0, 1}).SetActive(false);
  GameObject& label = Box(engine, canvas.transform(), "Label", 100, 300, 400, 60, {0, 0, 0, 0});
  label.AddComponent<Text>().text = "Score: $5 \xEF\xBF\xBD \xC3\xA9";
  GameObject& stick = engine.CreateObject("Stick", &canvas.transform());
  stick.AddComponent<RectTransform>();
  stick.AddComponent<TouchStick>();
  for (int i = 0; i < 2; ++i) engine.Step(1.0 / 60);
  std::vector<unsigned char> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Window::ReadPixels(px, w, h));
  float s = static_cast<float>(w) / 1280.0f;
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
  EXPECT_LT(hidden[1], 200);
  Window::Close();
}

}  // namespace
}  // namespace eng
