// Glue between the window, the renderer and the 2D drawer, private to the
// render folder. No GL types here: handles are plain unsigned integers.
#pragma once

namespace eng::render_detail {

// True while a GL context is current (a window is open).
bool GLReady();
// True when the context is GLES (shader headers differ).
bool IsGLES();
// Shader source prefix for this context ("#version ...", precision).
const char* ShaderHeader();
// Offscreen colour+depth target every frame is drawn into, sized to the
// drawable; screenshots read it, Present blits it to the window.
unsigned FrameTarget(int width, int height);

// 2D drawer: batch begin/flush for one frame's overlays, and GL clean-up
// before the context goes away.
void Draw2DBegin(int width, int height);
void Draw2DEnd();
void Draw2DShutdown();
// Renderer GL objects clean-up (meshes, shaders, shadow map).
void RendererShutdown();

}  // namespace eng::render_detail
