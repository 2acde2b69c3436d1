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
  // Frames drawn into an offscreen target and copied to the window, so the
  // last one can be read back (ReadPixels, SaveScreenshot). Otherwise they
  // go straight to the window: the copy costs a software renderer a tenth
  // of its frame. Hidden windows always keep their frames.
  bool keepFrames = false;
  // OpenGL ES 3.0 and "#version 300 es" shaders instead of desktop GL 3.3
  // core: what a phone has. Always on for Android builds.
#ifdef __ANDROID__
  bool gles = true;
#else
  bool gles = false;
#endif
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

  // The GL context and everything made in it are gone (a phone that took the
  // app's surface away; SDL then says so with SDL_RENDER_DEVICE_RESET, having
  // made a new context current). Every GL object is forgotten, not deleted,
  // and the next frame builds meshes, textures, shaders, the shadow map and
  // the frame target again in the context that is current now.
  static void OnContextLost();
  // What the phone does, on this machine: deletes the context, makes a new
  // one current and posts SDL_RENDER_DEVICE_RESET, which the input phase of
  // the next frame hands to OnContextLost.
  static void SimulateContextLoss();
};

}  // namespace eng
