// The synthesised surface images. Every pattern is built from lattice noise
// whose lattice wraps at the image edge (period = cells per side), so each
// image tiles without a seam; per-pixel grain comes from a wrapped hash too.
// Fixed seeds make the images the same on every run and machine.
#include "platform/render/TextureSynth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

namespace {

// One full turn, so sin(kTau * n * u) with a whole n ends at the right edge in the phase it
// started with on the left. Patterns that use a fractional n here get a visible seam.
constexpr float kTau = 6.28318530718f;

struct Rgb {
  float r, g, b;
};
// t is not clamped: 0 gives a, 1 gives b, and values beyond that extrapolate past either colour.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Mul(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb Grey(float v) { return {v, v, v}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eased ramp from 0 at e0 to 1 at e1. Passing e0 greater than e1 reverses it, which the crack code
// relies on: Smooth(0.018, 0.004, x) is 1 for x up to 0.004, 0.5 at 0.011 and 0 from 0.018 on. The
// two edges must differ, since their difference is the divisor.
float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
float Fract(float x) { return x - std::floor(x); }
// The % operator keeps the sign of i, so -1 with period 4 first gives -1 and then becomes 3. The
// period must be positive.
int Wrap(int i, int period) {
  i %= period;
  return i < 0 ? i + period : i;
}

// Unsigned arithmetic throughout, so overflow wraps in a defined way and negative coordinates hash
// consistently. Changing a constant or a shift changes every image.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  h *= 0x27d4eb2du;
  h ^= h >> 16;
  return h;
}
// Keeps 24 bits, which a float holds exactly, so the result is in [0,1) and never rounds up to 1.
// Brick depends on that when it turns a value into an index.
float Rand(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFFFu) / 16777216.0f; }

// Value noise in [0,1] over a lattice of pu x pv cells across the image.
float Noise2(float u, float v, int pu, int pv, uint32_t seed) {
  const float x = u * static_cast<float>(pu), y = v * static_cast<float>(pv);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Easing the fractions flattens the slope at lattice points; plain linear blending would show
  // creases along the cell borders.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // Corner indices wrap before hashing, so the corner at x0 + 1 == pu reads the value of corner 0
  // and the right edge meets the left.
  auto at = [&](int i, int j) { return Rand(Wrap(i, pu), Wrap(j, pv), seed); };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}
float Noise(float u, float v, int period, uint32_t seed) { return Noise2(u, v, period, period, seed); }

// Octaves of noise, each twice as fine and half as strong, in [0,1].
float Fbm(float u, float v, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Distances (in cells) to the nearest and second-nearest scattered point of a
// wrapped grid of period x period cells, one point per cell.
struct Cells {
  float f1, f2;
  int id;
};
// Searches the 3 x 3 block of cells around the sample. f2 - f1 falls to zero on the border between
// two points' regions, which is how callers draw cracks; id is the same all over one region, so
// hashing it gives a per-region choice.
Cells Worley(float u, float v, int period, uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  // 9 is larger than any distance inside the 3 x 3 block, so the first point always replaces it.
  Cells c{9, 9, 0};
  for (int dj = -1; dj <= 1; ++dj)
    for (int di = -1; di <= 1; ++di) {
      const int cx = Wrap(ix + di, period), cy = Wrap(iy + dj, period);
      // The hash uses the wrapped cell but the position uses the unwrapped one, so a point across
      // the image edge has the same offset and is measured at its true distance.
      const float px = static_cast<float>(ix + di) + Rand(cx, cy, seed);
      const float py = static_cast<float>(iy + dj) + Rand(cx, cy, seed + 7);
      const float d = std::hypot(px - x, py - y);
      if (d < c.f1) {
        c.f2 = c.f1;
        c.f1 = d;
        c.id = cy * period + cx;
      } else if (d < c.f2) {
        c.f2 = d;
      }
    }
  return c;
}

// Alpha defaults to opaque, so a painter may return just a colour. Components may leave [0,1];
// Paint clamps them.
struct Pixel {
  Rgb c;
  float a = 1;
};
// One pixel of a pattern: texture coordinates u, v in [0,1) and the integer
// pixel for per-pixel grain (px, py) wrapped by the image size.
using Painter = std::function<Pixel(float u, float v, int px, int py, int size)>;

// Calls the painter once per pixel and stores rows one after another from v = 0, four bytes per
// pixel in r, g, b, a order.
SynthImage Paint(int size, const Painter& paint) {
  SynthImage img;
  img.size = size;
  img.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, so u runs from 0.5/size to 1 - 0.5/size and never reaches 0 or
      // 1.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const Pixel p = paint(u, v, x, y, size);
      uint8_t* o = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      o[0] = static_cast<uint8_t>(std::lround(Clamp01(p.c.r) * 255));
      o[1] = static_cast<uint8_t>(std::lround(Clamp01(p.c.g) * 255));
      o[2] = static_cast<uint8_t>(std::lround(Clamp01(p.c.b) * 255));
      o[3] = static_cast<uint8_t>(std::lround(Clamp01(p.a) * 255));
    }
  return img;
}

// Distance in pixels from (u, v) to the nearest of the grid lines u = k/n or
// v = k/m (seams between slabs, panels, planks).
float SeamPixels(float u, float v, int n, int m, int size) {
  // Fract(... + 0.5) - 0.5 is the signed distance to the nearest line, in cells. With n = 2, size
  // 256 and u = 0.49 it is -0.02, hence 0.01 of the image or 2.56 pixels. The image edge counts as
  // a line too.
  const float du = std::fabs(Fract(u * static_cast<float>(n) + 0.5f) - 0.5f) / static_cast<float>(n);
  const float dv = std::fabs(Fract(v * static_cast<float>(m) + 0.5f) - 0.5f) / static_cast<float>(m);
  return std::min(du, dv) * static_cast<float>(size);
}

Pixel Grass(float u, float v, int px, int py, int) {
  const float patches = Fbm(u, v, 4, 4, 11);
  const float clumps = Noise(u, v, 48, 12);
  const float blades = Noise2(u, v, 160, 96, 13);
  // The three weights add up to 1, so the blend stays between the two greens.
  Rgb c = Mix({0.19f, 0.33f, 0.10f}, {0.40f, 0.58f, 0.21f}, 0.35f * patches + 0.35f * clumps + 0.3f * blades);
  c = Mix(c, {0.50f, 0.52f, 0.26f}, 0.45f * Smooth(0.58f, 0.78f, Fbm(u, v, 2, 3, 14)));
  c = Mul(c, 0.88f + 0.24f * Rand(px, py, 15));
  // About 0.14% of pixels, some 92 in a 256 x 256 image, become yellow flecks. This comes last so
  // that the earlier tinting does not alter them.
  if (Rand(px, py, 16) > 0.9986f) c = {0.95f, 0.88f, 0.45f};
  return {c};
}

Pixel Sand(float u, float v, int px, int py, int) {
  // The factors of v and u are whole, so the ripples tile; the noise only shifts their phase, by
  // up to 0.9 of a wave, and tiles itself.
  const float ripple = 0.5f + 0.5f * std::sin(kTau * (7.0f * v + 2.0f * u + 0.9f * Fbm(u, v, 4, 3, 21)));
  const float tone = Fbm(u, v, 6, 4, 22);
  Rgb c = Mix({0.74f, 0.63f, 0.44f}, {0.90f, 0.81f, 0.60f}, 0.55f * tone + 0.25f * ripple + 0.2f * Rand(px, py, 23));
  if (Rand(px, py, 24) > 0.996f) c = Mul(c, 0.7f);
  return {c};
}

Pixel Asphalt(float u, float v, int px, int py, int) {
  float g = 0.21f + (Fbm(u, v, 8, 3, 31) - 0.5f) * 0.07f;
  g += (Rand(px, py, 32) - 0.5f) * 0.09f + (Noise(u, v, 128, 33) - 0.5f) * 0.06f;
  if (Rand(px, py, 34) > 0.982f) g += 0.14f;
  // Hairline cracks where two cells meet, only in a few stretches.
  const Cells cr = Worley(u, v, 3, 35);
  // Both ramps must be above zero for a crack to show: the first picks thin lines between cells,
  // the second limits them to areas of high noise.
  const float crack = Smooth(0.018f, 0.004f, cr.f2 - cr.f1) * Smooth(0.6f, 0.7f, Fbm(u, v, 4, 2, 36));
  g *= 1.0f - 0.35f * crack;
  return {{g, g, g * 1.05f}};
}

Pixel Concrete(float u, float v, int px, int py, int size) {
  float g = 0.62f + (Fbm(u, v, 4, 4, 41) - 0.5f) * 0.13f + (Noise(u, v, 64, 42) - 0.5f) * 0.05f;
  g += (Rand(px, py, 43) - 0.5f) * 0.05f;
  if (Rand(px, py, 44) > 0.99f) g -= 0.15f;
  g *= 1.0f - 0.08f * Smooth(0.55f, 0.75f, Fbm(u, v, 2, 3, 45));
  // Pixel centres lie 0.5 and 1.5 pixels from a seam, so the 1.2 limit darkens one pixel on each
  // side, a line two pixels wide.
  if (SeamPixels(u, v, 2, 2, size) < 1.2f) g *= 0.62f;
  return {{g, g * 0.99f, g * 0.95f}};
}

Pixel Brick(float u, float v, int px, int py, int size) {
  constexpr int kCols = 4, kRows = 12;
  const float fy = v * kRows;
  const int row = static_cast<int>(std::floor(fy));
  // Odd rows shift by half a brick. kRows must stay even, or the last row and row 0 would share
  // the same offset where the image repeats.
  const float fx = u * kCols + (row % 2 ? 0.5f : 0.0f);
  // A shifted brick can cross the image edge: in row 1, u = 0.95 gives fx 4.3 and u = 0.05 gives
  // 0.7, and both wrap to column 0, so the two halves get the same tone.
  const int col = Wrap(static_cast<int>(std::floor(fx)), kCols);
  const float tx = Fract(fx), ty = Fract(fy);
  const float brickW = static_cast<float>(size) / kCols, brickH = static_cast<float>(size) / kRows;
  // Pixels from the edge of the brick face, mortar taking the low edges.
  const float mx = 2.5f / brickW, my = 2.5f / brickH;
  if (tx < mx || ty < my) {
    const float g = 0.66f * (0.85f + 0.15f * Rand(px, py, 51));
    return {{g, g * 0.97f, g * 0.9f}};
  }
  static const Rgb kTones[4] = {{0.55f, 0.24f, 0.16f}, {0.66f, 0.32f, 0.20f}, {0.47f, 0.21f, 0.16f}, {0.62f, 0.37f, 0.26f}};
  const float pick = Rand(col, row, 52);
  // Blends a tone with the next in the list, at most halfway. A pick of 0.9 gives index 3, whose
  // neighbour wraps round to 0.
  Rgb c = Mix(kTones[static_cast<int>(pick * 4) % 4], kTones[(static_cast<int>(pick * 4) + 1) % 4], Rand(col, row, 53) * 0.5f);
  c = Mul(c, (0.9f + 0.2f * Noise(u, v, 64, 54)) * (0.95f + 0.1f * Rand(px, py, 55)));
  const float edge = std::min({(tx - mx) * brickW, (1 - tx) * brickW, (ty - my) * brickH, (1 - ty) * brickH});
  if (edge < 1.5f) c = Mul(c, 0.82f);
  return {c};
}

Pixel Metal(float u, float v, int px, int py, int size) {
  // Three cells across u against 160 across v stretch the noise into long horizontal streaks.
  float g = 0.55f + (Noise2(u, v, 3, 160, 61) - 0.5f) * 0.09f + (Fbm(u, v, 4, 3, 62) - 0.5f) * 0.08f;
  g += (Rand(px, py, 63) - 0.5f) * 0.03f;
  const float seam = SeamPixels(u, v, 2, 2, size);
  if (seam < 1.5f) g *= 0.6f;
  // Rivets a few pixels in from the horizontal seams.
  const float rowV = std::round(v * 2) / 2, rivetU = (std::floor(u * 8) + 0.5f) / 8;  // eight per panel row
  // One rivet row five pixels to each side of the nearest horizontal seam.
  for (float off : {5.0f, -5.0f}) {
    const float dx = (u - rivetU) * static_cast<float>(size), dy = (v - rowV) * static_cast<float>(size) - off;
    const float d = std::hypot(dx, dy);
    // Replaces the shade computed so far, brightest at 0.75 towards low u and v and falling to 0.5
    // on the opposite side.
    if (d < 2.6f) g = 0.5f + 0.25f * Clamp01((-dx - dy) / 2.6f + 0.5f);
  }
  return {{g * 0.97f, g * 0.99f, g * 1.03f}};
}

Pixel Corrugated(float u, float v, int px, int py, int) {
  const float wave = std::sin(kTau * 16 * u);
  float g = 0.55f + 0.13f * wave + (Rand(px, py, 71) - 0.5f) * 0.04f;
  Rgb c = Grey(g);
  const float rust = Smooth(0.55f, 0.75f, Fbm(u, v, 4, 4, 72));
  // The rust colour is scaled by g / 0.55, so the ridges still show through it.
  c = Mix(c, Rgb{0.45f * g / 0.55f, 0.27f * g / 0.55f, 0.16f * g / 0.55f}, rust * 0.7f);
  return {c};
}

Pixel Wood(float u, float v, int px, int py, int size) {
  constexpr int kPlanks = 4;
  const float fu = u * kPlanks;
  const int plank = Wrap(static_cast<int>(std::floor(fu)), kPlanks);
  const float t = Fract(fu);
  // The plank number goes into the seed, so the grain breaks at each plank instead of running
  // across the gaps.
  const float grain = Noise2(u, v, 96, 3, 81 + static_cast<uint32_t>(plank));
  const float ring = 0.5f + 0.5f * std::sin(kTau * (t * 5 + 2.5f * Fbm(u, v, 4, 2, 82)));
  Rgb c = Mix({0.40f, 0.26f, 0.15f}, {0.62f, 0.44f, 0.27f}, 0.6f * grain + 0.4f * ring);
  c = Mul(c, (0.85f + 0.25f * Rand(plank, 0, 83)) * (0.96f + 0.08f * Rand(px, py, 84)));
  const float gapPx = std::min(t, 1 - t) * static_cast<float>(size) / kPlanks;
  if (gapPx < 1.2f) c = Mul(c, 0.45f);
  const float end = Rand(plank, 1, 85);
  // One joint across each plank at a hashed height. The distance wraps: v = 0.01 and end = 0.99
  // are 0.02 apart, so a joint near the edge continues on the other side.
  if (std::fabs(Fract(v - end + 0.5f) - 0.5f) * static_cast<float>(size) < 1.0f) c = Mul(c, 0.5f);
  return {c};
}

Pixel Fabric(float u, float v, int px, int py, int) {
  // At the table's 128 pixels a wave covers two pixels, whose centres fall exactly on its peak and
  // trough. Another image size changes the weave's contrast.
  const float a = 0.5f + 0.5f * std::sin(kTau * 64 * u), b = 0.5f + 0.5f * std::sin(kTau * 64 * v);
  // A 64 x 64 checkerboard chooses which thread direction shows on top.
  const float weave = ((static_cast<int>(u * 64) + static_cast<int>(v * 64)) % 2) ? a : b;
  const float g = 0.86f + 0.07f * weave + (Noise(u, v, 16, 91) - 0.5f) * 0.1f + (Rand(px, py, 92) - 0.5f) * 0.04f;
  return {Grey(g)};
}

Pixel Camo(float u, float v, int px, int py, int) {
  const float n1 = Fbm(u, v, 3, 4, 101), n2 = Fbm(u, v, 4, 4, 102);
  Rgb c{0.34f, 0.38f, 0.22f};
  // The order of these tests matters because later ones win: n1 = 0.6 with n2 = 0.7 ends up as the
  // light tone, and a low n1 overrides everything.
  if (n1 > 0.56f) c = {0.36f, 0.27f, 0.17f};
  if (n2 > 0.60f) c = {0.55f, 0.50f, 0.35f};
  if (n1 < 0.38f) c = {0.13f, 0.13f, 0.10f};
  return {Mul(c, 0.92f + 0.12f * Rand(px, py, 103))};
}

Pixel Rock(float u, float v, int px, int py, int) {
  const float strata = 0.5f + 0.5f * std::sin(kTau * (3 * v + 0.7f * Fbm(u, v, 4, 3, 111)));
  float g = 0.46f + (Fbm(u, v, 8, 4, 112) - 0.5f) * 0.25f + strata * 0.07f + (Rand(px, py, 113) - 0.5f) * 0.05f;
  const Cells c = Worley(u, v, 4, 114);
  g *= 1.0f - 0.4f * Smooth(0.05f, 0.01f, c.f2 - c.f1) * Smooth(0.4f, 0.55f, Fbm(u, v, 4, 3, 116));
  // Each cell gets its own brightness, from 0.94 to 1.06, so neighbouring blocks differ.
  g *= 0.94f + 0.12f * Rand(c.id, 0, 115);
  return {{g * 1.03f, g, g * 0.92f}};
}

Pixel Dirt(float u, float v, int px, int py, int) {
  Rgb c = Mix({0.34f, 0.26f, 0.17f}, {0.50f, 0.39f, 0.26f}, Fbm(u, v, 8, 4, 121));
  const Cells s = Worley(u, v, 24, 122);
  // Stones lie within 0.2 cells of a point, about two pixels at size 256. Hashing the id keeps or
  // drops a stone as a whole, and roughly 45% stay. Shading falls from 1.15 at the centre to 0.75
  // at the rim.
  if (s.f1 < 0.2f && Rand(s.id, 1, 123) > 0.55f) c = Mul(Mix(c, Grey(0.55f), 0.6f), 1.15f - s.f1 * 2);
  return {Mul(c, 0.92f + 0.16f * Rand(px, py, 124))};
}

// Heights of rolling ripples; the normal comes from their slopes.
SynthImage Water(int size) {
  std::vector<float> h(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      // Whole wave numbers keep the swell periodic; the noise breaks it up.
      const float swell = std::sin(kTau * (3 * u + 2 * v)) * 0.5f + std::sin(kTau * (-2 * u + 5 * v) + 1.3f) * 0.3f +
                          std::sin(kTau * (7 * u + 1 * v) + 2.1f) * 0.2f;
      h[static_cast<size_t>(y * size + x)] = 0.25f * swell + 0.5f * Fbm(u, v, 4, 5, 131);
    }
  // Neighbours wrap, so slopes at the border match those on the opposite side.
  auto at = [&](int x, int y) { return h[static_cast<size_t>(Wrap(y, size) * size + Wrap(x, size))]; };
  return Paint(size, [&](float, float, int x, int y, int) {
    // Scaling by size offsets the smaller height step between closer pixels, keeping the slopes
    // about equally steep at any resolution.
    const float k = static_cast<float>(size) * 0.09f;
    const float dx = (at(x + 1, y) - at(x - 1, y)) * k, dz = (at(x, y + 1) - at(x, y - 1)) * k;
    const float len = std::sqrt(dx * dx + dz * dz + 1);
    return Pixel{{-dx / len * 0.5f + 0.5f, -dz / len * 0.5f + 0.5f, 1 / len * 0.5f + 0.5f}, at(x, y)};
  });
}

Pixel Clouds(float u, float v, int, int, int) {
  const float c = Fbm(u, v, 4, 5, 141);
  // Noise below 0.48 is fully transparent and above 0.72 fully opaque, with a soft edge between.
  return {Grey(0.8f + 0.2f * Smooth(0.5f, 0.8f, c)), Smooth(0.48f, 0.72f, c)};
}

// A row sets either paint or make and leaves the other null. Get tries make first and otherwise
// hands paint to Paint.
struct Entry {
  const char* name;
  int size;
  Painter paint;            // or
  SynthImage (*make)(int);  // for images that need a pass of their own
};

// Built on first use. The row order is also the order of Names and the slot index in Get, so the
// table must not change once built.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = {
      {"grass", 256, Grass, nullptr},       {"sand", 256, Sand, nullptr},     {"asphalt", 256, Asphalt, nullptr},
      {"concrete", 256, Concrete, nullptr}, {"brick", 256, Brick, nullptr},   {"metal", 256, Metal, nullptr},
      {"corrugated", 128, Corrugated, nullptr}, {"wood", 256, Wood, nullptr}, {"fabric", 128, Fabric, nullptr},
      {"camo", 256, Camo, nullptr},         {"rock", 256, Rock, nullptr},     {"dirt", 256, Dirt, nullptr},
      {"water", 256, nullptr, Water},       {"clouds", 256, Clouds, nullptr},
  };
  return table;
}

}  // namespace

namespace TextureSynth {

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : Table()) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

bool Known(const std::string& name) {
  const auto& n = Names();
  return std::find(n.begin(), n.end(), name) != n.end();
}

// Returns null for an unknown name. Otherwise the first call makes the image and later ones return
// the same pointer, which the static slot owns, so callers must not delete it.
const SynthImage* Get(const std::string& name) {
  // One slot per table entry, each made once even when threads ask together.
  static std::vector<std::unique_ptr<SynthImage>> made(Table().size());
  // A once_flag can be neither copied nor moved, so this vector gets its full size here and cannot
  // grow.
  static std::vector<std::once_flag> once(Table().size());
  for (size_t i = 0; i < Table().size(); ++i) {
    const Entry& e = Table()[i];
    if (name != e.name) continue;
    // Threads asking for the same image wait here until it is finished, while different images can
    // be made in parallel. If making it throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once[i], [&] { made[i] = std::make_unique<SynthImage>(e.make ? e.make(e.size) : Paint(e.size, e.paint)); });
    return made[i].get();
  }
  return nullptr;
}

// Makes every image ahead of use and returns only when all are finished; images already made cost
// just a lookup.
void MakeAll() {
  const std::vector<std::string>& names = Names();
  // hardware_concurrency may return 0 when the count is unknown, so at least one worker is forced.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      // The shared counter gives each index to one worker, so a slow image does not hold up the
      // rest. Each worker stops when its index reaches names.size().
      for (size_t i = next++; i < names.size(); i = next++) Get(names[i]);
    });
  // The workers use this function's locals by reference, so they must all be joined before it
  // returns.
  for (std::thread& t : pool) t.join();
}

}  // namespace TextureSynth

}  // namespace eng
