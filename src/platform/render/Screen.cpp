// Screen size store. Plain integers: it is read from the main thread only.
#include "platform/render/Screen.h"

namespace eng {

namespace {
int g_width = 1280;
int g_height = 720;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetSize(int w, int h) {
  // A minimised window reports 0; keep the last usable size so aspect ratios
  // and divisions by the size stay finite.
  if (w > 0) g_width = w;
  if (h > 0) g_height = h;
}

}  // namespace eng
