// Interface drawing: one batched vertex stream per frame of overlays, a
// shader that draws plain rects, font glyphs and the procedural sprites, and
// a glyph cache rasterised on demand with stb_truetype at the exact pixel
// size asked for (crisp text at any size, no pre-baked atlas).
#include "platform/render/Draw2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"
#include "platform/render/RenderInternal.h"

namespace eng {

namespace {

// Turns rectangles, named sprites and UTF-8 text into coloured quads, which gather in one batch
// and reach OpenGL in the order drawn. Draw2DBegin opens a frame, the drawing calls add to it
// through Quad, which trims to the innermost clip box, and Draw2DEnd flushes; drawing outside that
// pair does nothing. Text takes its glyphs from a cache packed into one atlas, and a full atlas
// forces a flush in mid-frame. Batch, clips and atlas share one static object, the font another,
// with no locking.
constexpr const char* kFontPath = "fonts/DejaVuSans.ttf";
constexpr int kAtlasSize = 1024;
constexpr uint32_t kReplacement = 0xFFFD;

// The values index Gpu::programs and are compiled into the fragment shader as KIND, so they must
// match the numbers in its #if chain and stay below kKinds. Solid has no branch there and keeps
// full coverage.
enum Kind { kSolid = 0, kGlyph = 1, kCircle = 2, kRing = 3, kRounded = 4, kArrow = 5, kCrosshair = 6, kHitMarker = 7 };
constexpr int kKinds = 8;

struct Font {
  bool tried = false, ok = false;
  // stb_truetype keeps a pointer into these bytes, so they must stay unchanged and in place for as
  // long as info is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  // What the font's tables answer, kept: the interface lays out the same
  // strings every frame, and a kerning look-up walks the font's tables.
  std::unordered_map<uint32_t, int> glyphs;       // by code point
  // Font units do not depend on the pixel size, so one entry serves text of every size once
  // multiplied by the scale.
  std::unordered_map<int, int> advances;          // by glyph, font units
  std::unordered_map<std::uint64_t, int> kerns;   // by glyph pair, font units
};

// The caches stay small for real text; odd input cannot grow them forever.
constexpr size_t kFontCacheLimit = 1 << 16;

// Returns the stored answer or works it out with fn and stores it. A full map is emptied as a
// whole rather than entry by entry; results are returned by value, so clearing leaves no caller
// with a dangling reference.
template <class Map, class Key, class Fn>
int Cached(Map& map, const Key& key, Fn&& fn) {
  if (auto it = map.find(key); it != map.end()) return it->second;
  if (map.size() >= kFontCacheLimit) map.clear();
  const int v = fn();
  map.emplace(key, v);
  return v;
}

Font& TheFont() {
  static Font f;
  if (!f.tried) {
    // Set before the attempt, so a missing or broken font is read and logged once, not on every
    // call.
    f.tried = true;
    std::string text, why;
    if (ReadAssetFile(kFontPath, text, why)) f.data.assign(text.begin(), text.end());
    if (!f.data.empty() && stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0))) {
      f.ok = true;
      stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
    } else {
      Log::Error("render: cannot load the font " + AssetPath(kFontPath));
    }
  }
  return f;
}

// Glyph index for a code point, falling back to U+FFFD for ones the font lacks.
int GlyphOf(Font& f, uint32_t cp) {
  return Cached(f.glyphs, cp, [&] {
    int g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
    // Glyph 0 is the font's answer for a missing character. If U+FFFD is missing too, 0 stays and
    // the font's own missing-glyph shape is used.
    if (g == 0 && cp != kReplacement) g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(kReplacement));
    return g;
  });
}

int Advance(Font& f, int glyph) {
  return Cached(f.advances, glyph, [&] {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &lsb);
    return advance;
  });
}

int Kern(Font& f, int a, int b) {
  // Packs the ordered pair into one key, left glyph in the high half, so (3, 5) and (5, 3) stay
  // apart. The casts through 32 bits keep a sign from spreading into the other half.
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
  return Cached(f.kerns, key, [&] { return stbtt_GetGlyphKernAdvance(&f.info, a, b); });
}

// Decodes strictly and never fails: a bad sequence yields U+FFFD and the scan moves on by one
// byte, so good text after it is still found. The bytes C3 A9 give length 2, start from 3 and end
// as (3 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Catches stray continuation bytes and a sequence cut off by the end of the string, before the
    // loop below reads past it.
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool bad = false;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc >> 6) != 2) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and out-of-range values are not characters.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused; its second byte is
    // then refused as well.
    if (bad || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

// Where a glyph's bitmap lies and how to place it. A zero width or height marks a glyph with
// nothing to draw, such as a space. Y runs downwards, so yoff is negative for a bitmap that starts
// above the baseline.
struct GlyphSlot {
  int x = 0, y = 0, w = 0, h = 0;  // in the atlas
  int xoff = 0, yoff = 0;          // from the pen position on the baseline
};

struct Gpu {
  bool ready = false;
  struct Program {
    GLuint id = 0;
    GLint uScreen = -1;
  };
  Program programs[kKinds];  // by Kind
  GLuint vao = 0, vbo = 0, atlas = 0;
  // Ten floats per vertex and six vertices per quad, in the layout set up by Ensure; sixty floats
  // here go with one entry in kinds.
  std::vector<float> verts;
  std::vector<Kind> kinds;  // of each quad in verts
  // The copy glyphs are rasterised into; atlasDirty says the texture is behind it until the next
  // Flush.
  std::vector<unsigned char> atlasPixels;
  std::map<std::pair<int, int>, GlyphSlot> glyphs;  // (glyph, pixel size)
  // Glyphs fill rows from left to right: shelfX is the next free column, shelfY the top of the row
  // and shelfH its tallest glyph so far.
  int shelfX = 1, shelfY = 1, shelfH = 0;
  bool atlasDirty = false;
  bool inFrame = false;
  int width = 0, height = 0;
  struct Clip {
    float x0, y0, x1, y1;
  };
  std::vector<Clip> clips;  // innermost last; already intersected
};

Gpu& G() {
  static Gpu g;
  return g;
}

// Maps pixels with the origin at the top left to clip space: on a 720 pixel high screen, y = 0
// becomes 1 and y = 720 becomes -1. The locations 0 to 3 follow the order of the attributes given
// in Ensure.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aSize;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vSize;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSize = aSize;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Compiled once per kind of quad (KIND, one of Kind), and a frame's quads
// drawn in runs of one kind: the software renderer works through every
// branch of a shader for every pixel, so a pixel pays only for its own shape.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vSize;
uniform sampler2D uFont;
out vec4 fragColor;
float edge(float d) { float w = max(fwidth(d), 1e-4); return clamp(0.5 - d / w, 0.0, 1.0); }
void main() {
  float a = 1.0;
  vec2 p = vUv - 0.5;
#if KIND == 1
  a = texture(uFont, vUv).r;
#elif KIND == 2
  a = edge(length(p) - 0.5);
#elif KIND == 3
  float d = length(p);
  a = edge(d - 0.5) * (1.0 - edge(d - 0.38));
#elif KIND == 4
  // Corners are round in pixels (a fifth of the short side, at most 32 px)
  // so wide panels and buttons do not get stretched, oval ends.
  vec2 hs = max(vSize * 0.5, vec2(0.5));
  float r = min(min(hs.x, hs.y) * 0.4, 32.0);
  vec2 q = abs(p * vSize) - (hs - vec2(r));
  a = edge(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r);
#elif KIND == 5
  // Points up: a head over the top half, a shaft below.
  float head = (vUv.y <= 0.55 && abs(p.x) <= vUv.y * 0.9) ? 1.0 : 0.0;
  float shaft = (vUv.y > 0.5 && abs(p.x) < 0.14) ? 1.0 : 0.0;
  a = max(head, shaft);
#elif KIND == 6
  float t = 0.045;
  float gap = 0.14;
  float h = (abs(p.y) < t && abs(p.x) > gap) ? 1.0 : 0.0;
  float v = (abs(p.x) < t && abs(p.y) > gap) ? 1.0 : 0.0;
  float dot = length(p) < t ? 1.0 : 0.0;
  a = max(max(h, v), dot);
#elif KIND == 7
  // Four short diagonal strokes around an empty middle: the mark that a
  // shot landed, drawn over the cross-hair without hiding its centre.
  float t = 0.06;
  vec2 q = abs(p);
  float diag = abs(q.x - q.y) * 0.7071;
  float r = (q.x + q.y) * 0.7071;
  a = (diag < t && r > 0.16 && r < 0.5) ? 1.0 : 0.0;
#endif
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Builds the programs, buffers and atlas on first use and returns false while GL is not ready, in
// which case Draw2DBegin opens no frame. Later calls return early until Draw2DShutdown resets the
// state.
bool Ensure() {
  Gpu& g = G();
  if (!render_detail::GLReady()) return false;
  if (g.ready) return true;
  for (int k = 0; k < kKinds; ++k) {
    const std::string fragment = "#define KIND " + std::to_string(k) + "\n" + kFragment;
    Gpu::Program& p = g.programs[k];
    p.id = render_detail::LinkProgram(kVertex, fragment.c_str(), "2D");
    p.uScreen = glGetUniformLocation(p.id, "uScreen");
    // The glyph atlas always sits on texture unit 0.
    glUseProgram(p.id);
    // glUniform1i acts on the program in use, hence the glUseProgram before it.
    glUniform1i(glGetUniformLocation(p.id, "uFont"), 0);
  }
  glUseProgram(0);
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // These sizes must add up to the ten floats Quad writes for each vertex.
  render_detail::FloatAttributes({2, 2, 4, 2});  // position, uv, colour, quad size
  glBindVertexArray(0);
  glGenTextures(1, &g.atlas);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  g.atlasPixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, g.atlasPixels.data());
  render_detail::LinearClampTexture2D();
  g.ready = true;
  return true;
}

// Draws the batch so far, in runs of quads of one kind, in the order given.
// Sets its own state, as a full glyph atlas flushes in the middle of a frame.
void Flush() {
  Gpu& g = G();
  if (!g.ready || g.verts.empty()) return;
  // Queued quads may point at glyphs rasterised since the last upload, so the texture must catch
  // up before anything is drawn.
  if (g.atlasDirty) {
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, g.atlasPixels.data());
    g.atlasDirty = false;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up: half-opaque over opaque gives 0.5 + 1 *
  // 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.verts.size() * sizeof(float)), g.verts.data(),
               GL_STREAM_DRAW);
  // Only neighbours are joined, since sorting by kind would change what covers what. Solid, solid,
  // glyph becomes one draw of vertices 0 to 11 and one of 12 to 17.
  for (size_t i = 0; i < g.kinds.size();) {
    size_t end = i + 1;
    while (end < g.kinds.size() && g.kinds[end] == g.kinds[i]) ++end;
    const Gpu::Program& p = g.programs[g.kinds[i]];
    glUseProgram(p.id);
    glUniform2f(p.uScreen, static_cast<float>(g.width), static_cast<float>(g.height));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), static_cast<GLsizei>((end - i) * 6));
    i = end;
  }
  glBindVertexArray(0);
  g.verts.clear();
  g.kinds.clear();
}

// Adds one quad as two triangles. The uvs are atlas coordinates for glyphs and run from 0 to 1
// across the shape for sprites.
void Quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color c, Kind k) {
  Gpu& g = G();
  const float fullW = w, fullH = h;  // sprites are shaped by the whole quad, not the clipped part
  // The size test also keeps the divisions by w and h below from dividing by zero.
  if (!g.clips.empty() && w > 0 && h > 0) {
    // Trim to the clip box, moving the uvs with the edges so what remains is
    // exactly the part of the glyph or sprite that lies inside.
    const Gpu::Clip& cl = g.clips.back();
    const float nx0 = std::max(x, cl.x0), ny0 = std::max(y, cl.y0);
    const float nx1 = std::min(x + w, cl.x1), ny1 = std::min(y + h, cl.y1);
    if (nx1 <= nx0 || ny1 <= ny0) return;
    const float du = (u1 - u0) / w, dv = (v1 - v0) / h;
    // A quad from 0 to 10 with u from 0 to 1, clipped at 4 on the left, keeps 4 to 10 and u from
    // 0.4 to 1.
    const float nu0 = u0 + (nx0 - x) * du, nu1 = u0 + (nx1 - x) * du;
    const float nv0 = v0 + (ny0 - y) * dv, nv1 = v0 + (ny1 - y) * dv;
    x = nx0;
    y = ny0;
    w = nx1 - nx0;
    h = ny1 - ny0;
    u0 = nu0;
    u1 = nu1;
    v0 = nv0;
    v1 = nv1;
  }
  const float v[6][4] = {{x, y, u0, v0},         {x + w, y, u1, v0}, {x + w, y + h, u1, v1},
                         {x, y, u0, v0},         {x + w, y + h, u1, v1}, {x, y + h, u0, v1}};
  for (const auto& p : v) {
    g.verts.insert(g.verts.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a, fullW, fullH});
  }
  g.kinds.push_back(k);
}

// Rasterises a glyph into the atlas; when the atlas is full the batch is
// drawn and the cache starts over.
const GlyphSlot& Glyph(int glyph, int pixelSize) {
  Gpu& g = G();
  auto key = std::make_pair(glyph, pixelSize);
  if (auto it = g.glyphs.find(key); it != g.glyphs.end()) return it->second;
  Font& f = TheFont();
  const float scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  GlyphSlot slot;
  // Cuts an oversized glyph to 1022 texels, which with the one-texel border on each side just fits
  // an empty atlas.
  slot.w = std::min(x1 - x0, kAtlasSize - 2);
  slot.h = std::min(y1 - y0, kAtlasSize - 2);
  slot.xoff = x0;
  slot.yoff = y0;
  if (slot.w > 0 && slot.h > 0) {
    // Starts a new row below the tallest glyph of this one. The extra texel keeps neighbours
    // apart: a glyph 10 wide placed at 1 covers 1 to 10, and the next starts at 12.
    if (g.shelfX + slot.w + 1 > kAtlasSize) {
      g.shelfX = 1;
      g.shelfY += g.shelfH + 1;
      g.shelfH = 0;
    }
    if (g.shelfY + slot.h + 1 > kAtlasSize) {
      // Must come before the wipe, as quads already queued still refer to the old glyph positions.
      Flush();
      g.glyphs.clear();
      std::fill(g.atlasPixels.begin(), g.atlasPixels.end(), 0);
      g.shelfX = g.shelfY = 1;
      g.shelfH = 0;
    }
    slot.x = g.shelfX;
    slot.y = g.shelfY;
    stbtt_MakeGlyphBitmap(&f.info, g.atlasPixels.data() + slot.y * kAtlasSize + slot.x, slot.w, slot.h, kAtlasSize,
                          scale, scale, glyph);
    g.shelfX += slot.w + 1;
    g.shelfH = std::max(g.shelfH, slot.h);
    g.atlasDirty = true;
  }
  return g.glyphs.emplace(key, slot).first->second;
}

// One line of text without its line break; width is in pixels at the size asked for, kerning
// included.
struct Line {
  std::vector<uint32_t> cps;
  float width = 0;
};

// Splits the text at newlines and sums advances and kerning for each line, with no automatic
// wrapping. At least one line comes back, even for empty text. Without a font that line is empty
// and the metrics are rough values based on the pixel size.
std::vector<Line> Layout(const std::string& utf8, float pixelSize, float& lineHeight, float& ascent) {
  std::vector<Line> lines(1);
  Font& f = TheFont();
  lineHeight = pixelSize;
  ascent = pixelSize * 0.8f;
  if (!f.ok) return lines;
  const float scale = stbtt_ScaleForPixelHeight(&f.info, pixelSize);
  // The descent is negative, so subtracting it adds the depth below the baseline: 1900 + 500 with
  // no gap is 2400 units.
  lineHeight = static_cast<float>(f.ascent - f.descent + f.lineGap) * scale;
  ascent = static_cast<float>(f.ascent) * scale;
  int prev = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      lines.emplace_back();
      // 0 means no previous glyph, so no kerning is carried across a line break.
      prev = 0;
      continue;
    }
    // Dropped so that a CR LF pair counts as a single line break.
    if (cp == '\r') continue;
    const int g = GlyphOf(f, cp);
    if (prev) lines.back().width += static_cast<float>(Kern(f, prev, g)) * scale;
    lines.back().width += static_cast<float>(Advance(f, g)) * scale;
    lines.back().cps.push_back(cp);
    prev = g;
  }
  return lines;
}

}  // namespace

namespace render_detail {

void Draw2DBegin(int width, int height) {
  if (!Ensure()) return;
  Gpu& g = G();
  g.width = width;
  g.height = height;
  g.inFrame = true;
  // Each frame starts empty, so a clip left pushed in one frame cannot cut the next.
  g.verts.clear();
  g.kinds.clear();
  g.clips.clear();
}

void Draw2DEnd() {
  Gpu& g = G();
  if (!g.inFrame) return;
  Flush();
  g.inFrame = false;
}

void Draw2DShutdown() {
  Gpu& g = G();
  if (g.ready && GLReady()) {
    for (const Gpu::Program& p : g.programs) glDeleteProgram(p.id);
    glDeleteBuffers(1, &g.vbo);
    glDeleteVertexArrays(1, &g.vao);
    glDeleteTextures(1, &g.atlas);
  }
  // Reset even when GL is gone and nothing could be deleted, so that the next Ensure builds
  // everything anew. The font is kept, as it holds no GL objects.
  g = Gpu{};
}

}  // namespace render_detail

namespace Draw2D {

void Rect(float x, float y, float w, float h, Color c) {
  if (!G().inFrame) return;
  Quad(x, y, w, h, 0, 0, 1, 1, c, kSolid);
}

void Sprite(const std::string& sprite, float x, float y, float w, float h, Color tint) {
  if (!G().inFrame) return;
  // A name not listed below draws as a plain rectangle.
  Kind k = kSolid;
  if (sprite == "circle") k = kCircle;
  else if (sprite == "ring") k = kRing;
  else if (sprite == "rounded") k = kRounded;
  else if (sprite == "arrow") k = kArrow;
  else if (sprite == "crosshair") k = kCrosshair;
  else if (sprite == "hitmarker") k = kHitMarker;
  Quad(x, y, w, h, 0, 0, 1, 1, tint, k);
}

// Centres the block of lines vertically in the box; align 1 centres each line, 2 sets it to the
// right and any other value to the left. The box only positions the text: what sticks out is cut
// by the clip stack alone.
void Text(const std::string& utf8, float x, float y, float w, float h, float pixelSize, Color c, int align) {
  if (!G().inFrame || pixelSize <= 0) return;
  Font& f = TheFont();
  if (!f.ok) return;
  float lineHeight = 0, ascent = 0;
  const std::vector<Line> lines = Layout(utf8, pixelSize, lineHeight, ascent);
  // Glyphs are cached by whole pixel size, so 13.6 uses the bitmaps for 14; the floor of 1 covers
  // sizes that would round to 0.
  const int size = std::max(1, static_cast<int>(pixelSize + 0.5f));
  const float scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(size));
  const float blockH = lineHeight * static_cast<float>(lines.size());
  float baseline = std::round(y + (h - blockH) * 0.5f + ascent);
  for (const Line& line : lines) {
    float pen = x;
    if (align == 1) pen = x + (w - line.width) * 0.5f;
    else if (align == 2) pen = x + w - line.width;
    pen = std::round(pen);
    int prev = 0;
    for (uint32_t cp : line.cps) {
      const int g = GlyphOf(f, cp);
      if (prev) pen += static_cast<float>(Kern(f, prev, g)) * scale;
      const GlyphSlot& s = Glyph(g, size);
      if (s.w > 0 && s.h > 0) {
        // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along the line.
        const float gx = std::round(pen) + static_cast<float>(s.xoff);
        const float gy = baseline + static_cast<float>(s.yoff);
        const float inv = 1.0f / static_cast<float>(kAtlasSize);
        Quad(gx, gy, static_cast<float>(s.w), static_cast<float>(s.h), static_cast<float>(s.x) * inv,
             static_cast<float>(s.y) * inv, static_cast<float>(s.x + s.w) * inv, static_cast<float>(s.y + s.h) * inv,
             c, kGlyph);
      }
      // Outside the test above, so that a space still moves the pen.
      pen += static_cast<float>(Advance(f, g)) * scale;
      prev = g;
    }
    baseline += lineHeight;
  }
}

void TextOutlined(const std::string& utf8, float x, float y, float w, float h, float pixelSize, Color c, int align,
                  Color outline, float thickness) {
  if (!G().inFrame || pixelSize <= 0) return;
  if (outline.a > 0 && thickness > 0) {
    // Eight offset copies under the text: cheap, and it reads on any ground.
    static const float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    for (const auto& d : kDirs) Text(utf8, x + d[0] * thickness, y + d[1] * thickness, w, h, pixelSize, outline, align);
  }
  // Drawn last because later quads cover earlier ones.
  Text(utf8, x, y, w, h, pixelSize, c, align);
}

// Needs no open frame, so an interface can be laid out before it is drawn. Empty text measures
// zero wide and one line high.
Vector2 MeasureText(const std::string& utf8, float pixelSize) {
  if (pixelSize <= 0) return {};
  float lineHeight = 0, ascent = 0;
  const std::vector<Line> lines = Layout(utf8, pixelSize, lineHeight, ascent);
  float width = 0;
  for (const Line& l : lines) width = std::max(width, l.width);
  return {width, lineHeight * static_cast<float>(lines.size())};
}

void PushClip(float x, float y, float w, float h) {
  Gpu& g = G();
  Gpu::Clip c{x, y, x + std::max(0.0f, w), y + std::max(0.0f, h)};
  if (!g.clips.empty()) {
    const Gpu::Clip& o = g.clips.back();
    // Storing the intersection lets Quad test the top box alone. Boxes that do not meet end up
    // inverted, such as x0 = 20 and x1 = 10, and Quad then drops everything.
    c = {std::max(c.x0, o.x0), std::max(c.y0, o.y0), std::min(c.x1, o.x1), std::min(c.y1, o.y1)};
  }
  g.clips.push_back(c);
}

void PopClip() {
  Gpu& g = G();
  if (!g.clips.empty()) g.clips.pop_back();
}

}  // namespace Draw2D

}  // namespace eng
