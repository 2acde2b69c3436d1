// Immediate 2D drawing for the interface, in window pixels with the origin at
// the TOP-LEFT. Valid only inside a Renderer overlay callback; every call is
// a no-op when there is no GL (headless), MeasureText excepted, which works
// everywhere so layout is the same with or without a window.
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace eng::Draw2D {

void Rect(float x, float y, float w, float h, Color c);
// Built-in procedural sprites: "circle", "ring", "rounded", "arrow",
// "crosshair", "hitmarker"; "" (or an unknown name) is a plain rect.
void Sprite(const std::string& sprite, float x, float y, float w, float h, Color tint);
// UTF-8 text laid out in the box: align 0 left, 1 centre, 2 right; vertically
// centred. Characters the font lacks draw as U+FFFD. Lines break at '\n'.
void Text(const std::string& utf8, float x, float y, float w, float h, float pixelSize, Color c, int align);
// The same with an outline of `thickness` pixels in `outline` under it, so a
// label stays readable over sand, grass or sky alike.
void TextOutlined(const std::string& utf8, float x, float y, float w, float h, float pixelSize, Color c, int align,
                  Color outline, float thickness);
// Width and height in pixels the text takes at this size.
Vector2 MeasureText(const std::string& utf8, float pixelSize);
// Restricts drawing to a window-pixel box until the matching PopClip; nested
// boxes intersect. Clipping trims the quads themselves, so the batch stays one
// draw call however many labels clip.
void PushClip(float x, float y, float w, float h);
void PopClip();

}  // namespace eng::Draw2D
