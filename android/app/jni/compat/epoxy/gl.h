// Stands in for libepoxy where the game links the system's OpenGL ES 3.0
// library directly (the Android build) and where the desktop build checks
// that the renderer calls nothing GLES 3.0 lacks. Only ES contexts exist here.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
