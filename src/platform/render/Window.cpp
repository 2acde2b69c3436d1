// SDL2 window with a GL 3.3 core context (features limited to GLES 3.0's),
// loaded through libepoxy. Where frames are read back (screenshots, tests)
// they are drawn into an offscreen target, so a screenshot reads a complete
// frame whatever the swap did to the back buffer; else into the window.
#include "platform/render/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace eng {

namespace {

// The GL driver and the display libraries it loads are kept mapped until the
// process ends. Unloaded at shutdown, their few lifetime allocations would show
// in the leak checker with no library name, where no suppression can match.
int KeepLoaded(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (!name || !*name) return 0;
  for (const char* part : {"dri", "gallium", "GLX", "EGL", "LLVM", "xcb", "X11", "dbus", "drm", "glapi"}) {
    if (std::strstr(name, part)) {
      dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
      break;
    }
  }
  return 0;
}

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullscreen = false;
  bool gles = false;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  int fboW = 0, fboH = 0;
  bool keepFrames = false;
  bool frameDrawn = false;
};

WindowState& W() {
  static WindowState s;
  return s;
}

void FreeTarget() {
  WindowState& w = W();
  if (w.fbo) glDeleteFramebuffers(1, &w.fbo);
  if (w.colorRb) glDeleteRenderbuffers(1, &w.colorRb);
  if (w.depthRb) glDeleteRenderbuffers(1, &w.depthRb);
  w.fbo = w.colorRb = w.depthRb = 0;
  w.fboW = w.fboH = 0;
}

}  // namespace

namespace render_detail {

bool GLReady() { return W().context != nullptr; }
bool IsGLES() { return W().gles; }

const char* ShaderHeader() {
  return W().gles ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                  : "#version 330 core\n";
}

unsigned FrameTarget(int width, int height) {
  WindowState& w = W();
  if (!w.keepFrames) {
    if (w.fbo) FreeTarget();
    return 0;
  }
  if (w.fbo && w.fboW == width && w.fboH == height) return w.fbo;
  FreeTarget();
  glGenFramebuffers(1, &w.fbo);
  glGenRenderbuffers(1, &w.colorRb);
  glGenRenderbuffers(1, &w.depthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, w.colorRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, w.depthRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, w.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, w.colorRb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, w.depthRb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("render: offscreen frame target is incomplete");
  w.fboW = width;
  w.fboH = height;
  return w.fbo;
}

}  // namespace render_detail

bool Window::Open(Engine& engine, const WindowOptions& options) {
  if (options.headless) return true;  // same frame loop, nothing drawn
  WindowState& w = W();
  if (!w.window) {
    // On the phone: the back key comes to the game instead of closing the
    // activity, and the game thread keeps running while the app is away, so
    // it sees the background event at once and saves (it draws nothing then).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("render: cannot start video: ") + SDL_GetError());
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!w.window) {
      Log::Error(std::string("render: cannot open a window: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
      Log::Error(std::string("render: cannot create an ") + (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                 " context: " + SDL_GetError());
      SDL_DestroyWindow(w.window);
      w.window = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    SDL_GL_MakeCurrent(w.window, w.context);
    dl_iterate_phdr(KeepLoaded, nullptr);
    w.gles = !epoxy_is_desktop_gl();
    w.fullscreen = options.fullscreen;
    // Adaptive vsync first (no stutter when a frame is late), then plain.
    if (options.vsync) {
      if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
      SDL_GL_SetSwapInterval(0);
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Device(std::string("render: ") + (renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?"));
    OnResized();
  }
  w.keepFrames = options.keepFrames || options.hidden;
  engine.Module<Renderer>();
  return true;
}

bool Window::isOpen() { return W().window != nullptr; }

void Window::Close() {
  WindowState& w = W();
  if (!w.window) return;
  render_detail::Draw2DShutdown();
  render_detail::RendererShutdown();
  FreeTarget();
  SDL_GL_DeleteContext(w.context);
  SDL_DestroyWindow(w.window);
  w.context = nullptr;
  w.window = nullptr;
  w.frameDrawn = false;
  // SDL video stays initialised: the input layer still polls it, and
  // unloading the GL driver at each close costs a reload at the next open.
}

bool Window::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
  WindowState& w = W();
  if (!w.window || !w.fbo) return false;
  width = w.fboW;
  height = w.fboH;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, w.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up, images top-down; alpha forced opaque so viewers
  // do not show blended pixels as holes.
  rgba.resize(pixels.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
    unsigned char* dst = rgba.data() + static_cast<size_t>(y) * row;
    for (size_t i = 0; i < row; i += 4) {
      dst[i] = src[i];
      dst[i + 1] = src[i + 1];
      dst[i + 2] = src[i + 2];
      dst[i + 3] = 255;
    }
  }
  return true;
}

bool Window::SaveScreenshot(const std::string& pngPath) {
  std::vector<unsigned char> rgba;
  int width = 0, height = 0;
  if (!ReadPixels(rgba, width, height)) {
    Log::Error("render: no frame to save as " + pngPath);
    return false;
  }
  if (!stbi_write_png(pngPath.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("render: cannot write " + pngPath);
    return false;
  }
  return true;
}

void Window::ToggleFullscreen() {
  WindowState& w = W();
  if (!w.window) return;
  w.fullscreen = !w.fullscreen;
  SDL_SetWindowFullscreen(w.window, w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  OnResized();
}

bool Window::isFullscreen() { return W().fullscreen; }
void* Window::nativeHandle() { return W().window; }

int Window::drawableWidth() {
  if (!W().window) return Screen::width();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(W().window, &dw, &dh);
  return dw;
}

int Window::drawableHeight() {
  if (!W().window) return Screen::height();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(W().window, &dw, &dh);
  return dh;
}

void Window::OnResized() {
  // Screen is in drawable pixels: on a high-DPI screen that is the real
  // resolution, and the input layer scales pointer positions to match.
  if (W().window) Screen::SetSize(drawableWidth(), drawableHeight());
}

void Window::OnContextLost() {
  WindowState& w = W();
  if (!w.window) return;
  // With no context the clean-ups below only forget their names: there is
  // nothing left to delete them in.
  w.context = nullptr;
  render_detail::Draw2DShutdown();
  render_detail::RendererShutdown();
  w.fbo = w.colorRb = w.depthRb = 0;
  w.fboW = w.fboH = 0;
  w.frameDrawn = false;
  SDL_GLContext current = SDL_GL_GetCurrentContext();
  w.context = current ? current : SDL_GL_CreateContext(w.window);
  if (!w.context || SDL_GL_MakeCurrent(w.window, w.context) != 0) {
    Log::Error(std::string("render: the GL context was lost and no new one can be made: ") + SDL_GetError());
    w.context = nullptr;
    return;
  }
  w.gles = !epoxy_is_desktop_gl();
  Log::Info("render: the GL context was lost; drawing resumes in a new one");
}

void Window::SimulateContextLoss() {
  WindowState& w = W();
  if (!w.window || !w.context) return;
  SDL_GL_MakeCurrent(w.window, nullptr);
  SDL_GL_DeleteContext(w.context);
  SDL_GLContext fresh = SDL_GL_CreateContext(w.window);
  if (fresh) SDL_GL_MakeCurrent(w.window, fresh);
  SDL_Event e{};
  e.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&e);
}

void Window::Present() {
  WindowState& w = W();
  if (!w.window) return;
  if (!w.fbo) {
    SDL_GL_SwapWindow(w.window);
    return;
  }
  const int dw = drawableWidth(), dh = drawableHeight();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, w.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w.fboW, w.fboH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(w.window);
}

}  // namespace eng
