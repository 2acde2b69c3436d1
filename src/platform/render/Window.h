// The desktop window and its GL context (SDL2 + libepoxy, GL 3.3 core limited
// to what GLES 3.0 has). Headless runs open nothing and install no GL, so
// the same frame loop runs in tests and on servers.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Engine;

struct WindowOptions {
  std::string title = "Game";
  int width = 1280, height = 720;
  bool fullscreen = false, vsync = true, headless = false;
  bool hidden = false;  // a real GL context without showing the window (tests)
};

class Window {
 public:
  // Installs the Renderer module; headless installs nothing GL. False and a
  // log line when the window or the context cannot be made.
  static bool Open(Engine& engine, const WindowOptions& options);
  static bool isOpen();
  static void Close();
  // Reads back the last drawn frame (the back buffer after the latest
  // Render, before swap effects) and writes it as PNG.
  static bool SaveScreenshot(const std::string& pngPath);
  // The same frame as RGBA bytes, rows top-down; false when nothing is drawn.
  static bool ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height);
  static void ToggleFullscreen();
  static bool isFullscreen();
  static void* nativeHandle();  // SDL_Window*
  // Drawable size in pixels (differs from window size on high-DPI screens).
  static int drawableWidth();
  static int drawableHeight();
  // Called on a resize event; updates the Screen size.
  static void OnResized();
  // Swaps the buffers (the renderer calls it at the end of its frame).
  static void Present();
};

}  // namespace eng
