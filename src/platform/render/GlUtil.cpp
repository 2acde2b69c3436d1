// GL set-up shared by Renderer.cpp and Draw2D.cpp: shader compile and link
// with their logs, float vertex layouts, and the usual texture sampling.
// Kept to plain steps so each caller still reads top to bottom.
#include "platform/render/GlUtil.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"

namespace eng::render_detail {

namespace {

// Both strings go in with null lengths, so each must be null-terminated, and the header precedes
// the body in one source. A failed compile is only logged: the shader still comes back,
// LinkProgram attaches it, and the link then fails and logs too.
GLuint CompileShader(GLenum type, const char* body, const char* what) {
  const char* parts[2] = {ShaderHeader(), body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("render: shader ") + what + ": " + log);
  }
  return s;
}

}  // namespace

unsigned LinkProgram(const char* vertexBody, const char* fragmentBody, const char* what) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vertexBody, what);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fragmentBody, what);
  GLuint id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    Log::Error(std::string("render: program ") + what + ": " + log);
  }
  // Both shaders are still attached, so this only marks them for deletion; GL frees them once the
  // program itself is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  return id;
}

// The stride is summed first because each pointer call needs the whole vertex size. Sizes {2, 2,
// 4} give a stride of 32 bytes and attributes 0, 1, 2 at byte offsets 0, 8 and 16.
void FloatAttributes(std::initializer_list<int> sizes) {
  int total = 0;
  for (int n : sizes) total += n;
  const GLsizei stride = static_cast<GLsizei>(total * sizeof(float));
  GLuint index = 0;
  size_t offset = 0;
  for (int n : sizes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    ++index;
    offset += static_cast<size_t>(n);
  }
}

void LinearClampTexture2D() {
  // The default minifying filter reads mipmaps; without this, a texture with only its base level
  // would be incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace eng::render_detail
