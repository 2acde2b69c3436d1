// Size of the drawing surface in pixels. Headless runs keep a fixed default
// (1280 x 720) so layout and screen projection behave the same with or
// without a window; the input module feeds window size changes in.
#pragma once

namespace eng {

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
};

}  // namespace eng
