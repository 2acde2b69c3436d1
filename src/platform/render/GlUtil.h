// GL set-up steps the 3D renderer and the 2D drawer both take, private to
// the render folder. Handles travel as plain unsigned integers so the GL
// header stays inside the .cpp files.
#pragma once

#include <initializer_list>

namespace eng::render_detail {

// Program from a vertex and a fragment body, each put behind this context's
// ShaderHeader(). A compile or link failure is logged under `what` and still
// returns the (unusable) program, so a bad shader costs a picture, not the run.
unsigned LinkProgram(const char* vertexBody, const char* fragmentBody, const char* what);

// Points attributes 0..n-1 of the bound vertex array at the bound buffer,
// read as tightly interleaved floats with the given component counts.
void FloatAttributes(std::initializer_list<int> sizes);

// Linear filtering with clamped edges for the texture bound to GL_TEXTURE_2D:
// atlas glyphs and shadow texels must not bleed in from the far side.
void LinearClampTexture2D();

}  // namespace eng::render_detail
