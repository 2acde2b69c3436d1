// The GL draw pass: shadow map from the main light, opaque renderers front
// to back, world drawers (particles, lines), transparent renderers back to
// front, then interface overlays, into the window's offscreen target, then
// Present. Mesh buffers are cached per mesh and rebuilt when its version
// changes; only GL features GLES 3.0 also has are used.
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Lifecycle.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/RenderLive.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/TextureSynth.h"
#include "platform/render/Window.h"

namespace eng {

void WorldDraw::Billboard(Vector3 pos, float size, Color c) { quads.push_back({pos, size, c}); }
void WorldDraw::Line(Vector3 a, Vector3 b, Color c) { lines.push_back({a, b, c}); }

namespace {

constexpr int kShadowSize = 2048;
constexpr float kShadowRadius = 45.0f;  // metres around the view covered by the shadow map
constexpr float kShadowDepth = 300.0f;
constexpr float kReceiverMargin = 0.1f;  // beyond the 0.06 m offset along the normal

struct Callbacks {
  int nextId = 1;
  std::vector<std::tuple<int, int, std::function<void()>>> overlays;  // order, id, fn
  std::vector<std::pair<int, std::function<void(WorldDraw&)>>> drawers;
  RenderStats stats;
  bool statsOverlay = false;
};

Callbacks& CB() {
  static Callbacks c;
  return c;
}

struct GpuMesh {
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ebo = 0;
  std::vector<std::pair<size_t, GLsizei>> submeshes;  // byte offset, index count
  // Meshes in pieces with vertex colours (terrains) only: per submesh, its
  // triangles where the two images blend [0], where the first shows alone
  // [1] and where the second does [2], each a run within the submesh.
  std::vector<std::array<std::pair<size_t, GLsizei>, 3>> imageRuns;
  std::uint64_t lastUsed = 0;
};

// Every uniform any of our programs declares; each program resolves all of
// them once when it is linked (absent ones stay -1, which GL ignores), so a
// draw sets uniforms by slot without a look-up by name.
enum Uni : int {
  uViewProj, uLightVP, uMacro, uColor, uColor2, uPatternScale, uEmission,
  uTexScale, uSpecular, uTex, uTex2, uTime, uLightDir, uLightColor, uAmbient, uSkyColor, uFogColor, uFog,
  uCamPos, uShadowTexel, uShadowMap, uViewRotProj, uClouds, uCloudTex, kUniCount
};
constexpr const char* kUniNames[kUniCount] = {
    "uViewProj", "uLightVP", "uMacro", "uColor", "uColor2", "uPatternScale",
    "uEmission", "uTexScale", "uSpecular", "uTex", "uTex2", "uTime", "uLightDir", "uLightColor", "uAmbient",
    "uSkyColor", "uFogColor", "uFog", "uCamPos", "uShadowTexel", "uShadowMap", "uViewRotProj", "uClouds",
    "uCloudTex"};

struct Program {
  GLuint id = 0;
  std::uint64_t frame = 0;  // the frame whose shared uniforms it holds
  GLint loc[kUniCount] = {};
  void Link(const char* vertex, const char* fragment, const char* what) {
    id = render_detail::LinkProgram(vertex, fragment, what);
    for (int i = 0; i < kUniCount; ++i) loc[i] = id ? glGetUniformLocation(id, kUniNames[i]) : -1;
  }
  GLint U(Uni u) const { return loc[u]; }
};

struct Device {
  bool ready = false;
  Program depth, unlit, sky;
  std::unordered_map<int, Program> lit;  // by LitKey::Packed
  GLuint shadowTex = 0, shadowFbo = 0;
  GLuint dynVao = 0, dynVbo = 0, skyVao = 0, skyVbo = 0, skyEbo = 0;
  GLuint instVbo = 0;  // this frame's per-instance matrices, for every draw
  GLsizei skyIndexCount = 0;
  std::unordered_map<std::string, GLuint> textures;  // by TextureSynth name
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::uint64_t frame = 0;
  std::uint64_t uploads = 0;  // vertex arrays made; a fresh one may reuse a freed name
};

Device& D() {
  static Device d;
  return d;
}

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec3 iScale;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
#if TEXMODE >= 2
uniform sampler2D uMacro;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLight;
out vec3 vPat;
out vec3 vPatN;
void main() {
  vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  vColor = aColor;
#if TEXMODE >= 2
  // Terrain: a slow swell of light and dark over tens of metres, so the
  // repeats of its images do not show from afar; per vertex, as it is slow.
  vColor.rgb *= 0.82 + 0.36 * textureLod(uMacro, aPos.xz * iScale.xz * 0.011, 0.0).a;
#endif
  // Offsetting along the normal keeps lit faces from shadowing themselves.
  // The light's projection is orthographic (w stays 1), so the shadow map
  // coordinates interpolate exactly and are worked out here, not per pixel.
  vLight = (uLightVP * vec4(w.xyz + vNormal * 0.06, 1.0)).xyz * 0.5 + 0.5;
  // Patterns live in object space scaled to metres, so they stay put on
  // moving objects; nudged inward so a face on a cell boundary is stable.
  vPat = (aPos - aNormal * 0.001) * iScale;
  vPatN = aNormal;
  gl_Position = uViewProj * w;
}
)";

// One source, compiled into a variant per combination of the features a
// material uses (see LitKey): the software renderer runs every branch of a
// shader for every pixel, so a pixel must only carry the work it needs.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLight;
in vec3 vPat;
in vec3 vPatN;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform float uPatternScale;
uniform float uEmission;
uniform float uTexScale;
uniform float uSpecular;
uniform sampler2D uTex;
uniform sampler2D uTex2;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uCamPos;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

// Whole powers by squaring: cheaper per pixel than pow in the software
// renderer, and the same values up to rounding.
float pow4(float x) { float x2 = x * x; return x2 * x2; }
float pow8(float x) { return pow4(x * x); }
float pow40(float x) { float x8 = pow8(x); return pow4(x8) * x8; }
float pow120(float x) { float x8 = pow8(x), x16 = x8 * x8, x32 = x16 * x16; return x32 * x32 * x32 * x16 * x8; }
#if PATTERN == 3
float hash(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(i + vec3(0, 0, 0)), hash(i + vec3(1, 0, 0)), f.x),
                 mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                 mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
#endif
#if SHADOWS
float shadowAt() {
  vec3 p = vLight;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One filtered look-up compares four texels at once.
  return texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
}
#endif
#if TEXMODE
// Image coordinates from the side the face looks to most: ground and roofs
// take x-z, walls take their run and the height, so rows of bricks lie level.
vec2 planar() {
  vec3 an = abs(vPatN);
  if (an.y >= an.x && an.y >= an.z) return vPat.xz;
  return an.x >= an.z ? vPat.zy : vPat.xy;
}
#endif
void main() {
  vec4 base = uColor * vColor;
  vec3 toEye = uCamPos - vWorld;
  vec3 v = normalize(toEye);
  vec3 n = normalize(vNormal);
#if PATTERN == 4
  // Water: two drifting copies of the ripple map bend the normal; the
  // surface mirrors the sky more at grazing angles and glints in the sun.
  vec2 w = vWorld.xz * uTexScale;
  vec3 a = texture(uTex, w + uTime * vec2(0.013, 0.007)).rgb * 2.0 - 1.0;
  vec3 b = texture(uTex, w * 1.7 + vec2(0.31, 0.57) - uTime * vec2(0.009, 0.016)).rgb * 2.0 - 1.0;
  n = normalize(vec3(a.r + b.r, (a.b + b.b) * 1.6, a.g + b.g));
#elif TEXMODE == 1
  base.rgb *= texture(uTex, planar() * uTexScale).rgb;
#elif TEXMODE == 2
  // Terrain: the two images blended as its vertices ask.
  vec2 tc = planar() * uTexScale;
  base = vec4(uColor.rgb * vColor.rgb * mix(texture(uTex2, tc).rgb, texture(uTex, tc).rgb, vColor.a), uColor.a);
#elif TEXMODE == 3
  // Terrain where one of its images shows alone (on unit 1): the same as the
  // blend above at that end, for one image read instead of two.
  base = vec4(uColor.rgb * vColor.rgb * texture(uTex, planar() * uTexScale).rgb, uColor.a);
#elif PATTERN != 0
  vec3 q = vPat * uPatternScale;
#if PATTERN == 1
  float t = mod(floor(q.x) + floor(q.y) + floor(q.z), 2.0);
#elif PATTERN == 2
  float t = mod(floor(abs(vPatN.y) > 0.7 ? q.x + q.z : q.y), 2.0);
#else
  float t = noise(q) * 0.65 + noise(q * 3.1) * 0.35;
#endif
  base = mix(base, uColor2 * vColor, t);
#endif
  float ndl = max(dot(n, -uLightDir), 0.0);
#if SHADOWS
  float sh = ndl > 0.0 ? shadowAt() : 1.0;
#else
  float sh = 1.0;
#endif
  vec3 rgb = base.rgb * (uAmbient + uLightColor * ndl * sh);
  rgb = mix(rgb, base.rgb, clamp(uEmission, 0.0, 1.0));
#if PATTERN == 4
  float fres = pow4(1.0 - max(dot(n, v), 0.0));
  vec3 r = reflect(-v, n);
  vec3 sky = mix(uFogColor, uSkyColor, clamp(r.y * 2.5, 0.0, 1.0));
  rgb = mix(rgb, sky, 0.2 + 0.65 * fres);
  rgb += uLightColor * pow120(max(dot(r, -uLightDir), 0.0)) * 1.2 * sh;
  base.a = mix(base.a, 1.0, fres);
#elif SPECULAR
  vec3 h = normalize(v - uLightDir);
  rgb += uLightColor * pow40(max(dot(n, h), 0.0)) * uSpecular * sh * step(0.0, ndl);
#endif
#if FOG
  // Haze takes the sky's colour, brighter toward the sun.
  float f = clamp((length(toEye) - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
  float glow = pow8(max(dot(-v, -uLightDir), 0.0));
  rgb = mix(rgb, mix(uFogColor, min(uLightColor, vec3(1.0)), glow * 0.35), f);
#endif
  fragColor = vec4(rgb, base.a);
}
)";

// The features that select a variant of the lit shader.
struct LitKey {
  int pattern = 0;  // Material::Pattern
  int texMode = 0;  // 0 none, 1 one image, 2 two blended (terrain), 3 terrain of one image
  bool specular = false, shadows = false, fog = false;
  int Packed() const {
    return pattern | texMode << 3 | (specular ? 1 << 5 : 0) | (shadows ? 1 << 6 : 0) | (fog ? 1 << 7 : 0);
  }
};

LitKey KeyFor(const Material& m, bool shadows, bool fog) {
  LitKey k;
  k.pattern = static_cast<int>(m.pattern);
  if (m.pattern == Material::Pattern::Water) k.texMode = 1;
  else if (!m.texture.empty()) k.texMode = m.texture2.empty() ? 1 : 2, k.pattern = 0;
  k.specular = m.specular > 0 && m.pattern != Material::Pattern::Water;
  k.shadows = shadows;
  k.fog = fog;
  return k;
}

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0)); }
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Billboards and lines: position, uv (soft round sprite), colour; fogged.
const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
  float d = length(vUv - 0.5) * 2.0;
  float a = 1.0 - smoothstep(0.6, 1.0, d);
  vec3 rgb = vColor.rgb;
  if (uFog.x > 0.5) {
    float f = clamp((length(vWorld - uCamPos) - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, f);
  }
  fragColor = vec4(rgb, vColor.a * a);
}
)";

// The gradient sky: a dome of directions drawn at the far plane after the
// opaque world, so only open sky is shaded. Its colours (horizon haze,
// zenith blue, sun glow, cloud cover) are worked out per vertex: the software
// renderer pays per pixel, and all of them change slowly across the sky.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewRotProj;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uClouds;
uniform float uTime;
uniform sampler2D uCloudTex;
out vec3 vColor;
out vec3 vDir;
void main() {
  vec3 dir = normalize(aDir);
  float up = dir.y;
  vec3 col = mix(uFogColor, uSkyColor, pow(clamp(up, 0.0, 1.0), 0.55));
  col = mix(col, uFogColor * 0.92, clamp(-up * 3.0, 0.0, 1.0));
  float sd = max(dot(dir, -uLightDir), 0.0);
  vec3 sun = min(uLightColor, vec3(1.0));
  col = mix(col, sun, pow(sd, 8.0) * 0.35);
  vec2 cuv = dir.xz / (max(up, 0.0) + 0.12) * 0.07 + vec2(uTime * 0.0015, uTime * 0.0006);
  float cover = textureLod(uCloudTex, cuv, 0.0).a * smoothstep(0.0, 0.3, up) * uClouds;
  col = mix(col, mix(vec3(0.97), uFogColor, 0.25) + sun * pow(sd, 4.0) * 0.1, cover * 0.85);
  vColor = col;
  vDir = dir;
  gl_Position = (uViewRotProj * vec4(dir, 1.0)).xyww;
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
in vec3 vDir;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
  // The sun's disc and its halo: sd to the 900th and the 90th power by
  // squaring, cheaper per pixel than pow in the software renderer.
  float s1 = max(dot(normalize(vDir), -uLightDir), 0.0);
  float s2 = s1 * s1, s8 = s2 * s2 * s2 * s2, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
  float s90 = s64 * s16 * s8 * s2;
  float t2 = s90 * s90, t8 = t2 * t2 * t2 * t2;
  fragColor = vec4(vColor + min(uLightColor, vec3(1.0)) * (t8 * t2 * 2.0 + s90 * 0.25), 1.0);
}
)";

// Unit directions of the dome: rings close together near the horizon, where
// the colours change fastest, and a little below it to meet the haze.
std::vector<float> SkyDome(std::vector<uint32_t>& indices) {
  const float elevations[] = {-25, -6, 0, 3, 7, 12, 18, 26, 36, 48, 62, 76, 90};
  constexpr int kAround = 48;
  std::vector<float> v;
  const int rings = static_cast<int>(std::size(elevations));
  for (int r = 0; r < rings; ++r) {
    const float el = elevations[r] * Mathf::Deg2Rad;
    for (int a = 0; a <= kAround; ++a) {
      const float az = 2 * Mathf::PI * static_cast<float>(a) / kAround;
      v.insert(v.end(), {std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)});
    }
  }
  for (int r = 0; r + 1 < rings; ++r)
    for (int a = 0; a < kAround; ++a) {
      const uint32_t i = static_cast<uint32_t>(r * (kAround + 1) + a), j = i + kAround + 1;
      indices.insert(indices.end(), {i, j, i + 1, i + 1, j, j + 1});
    }
  return v;
}

GLuint TextureFor(const std::string& name);
Program& LitProgram(const LitKey& k);

// Every mesh draw is instanced: per instance the model matrix (4 columns),
// the normal matrix (3 columns) and the object's scale, read from one buffer
// written once a frame. Repeated meshes then cost one draw, and a lone one
// costs no uniform uploads.
constexpr GLuint kFirstInstanceAttribute = 4, kInstanceAttributes = 8;
constexpr size_t kInstanceFloats = 16 + 9 + 3;

// Points the instance attributes of the bound vertex array at instance
// `first` of the frame's buffer (GLES 3.0 has no base instance).
void PointInstances(GLuint instVbo, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instVbo);
  const GLsizei stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  const size_t base = first * kInstanceFloats * sizeof(float);
  auto at = [&](GLuint a, GLint n, size_t floats) {
    glVertexAttribPointer(a, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + floats * sizeof(float)));
  };
  for (GLuint c = 0; c < 4; ++c) at(kFirstInstanceAttribute + c, 4, c * 4);
  for (GLuint c = 0; c < 3; ++c) at(kFirstInstanceAttribute + 4 + c, 3, 16 + c * 3);
  at(kFirstInstanceAttribute + 7, 3, 25);
}

// A vertex array over static float vertices of the given layout and 32-bit
// indices; left unbound.
void StaticBuffers(GLuint& vao, GLuint& vbo, GLuint& ebo, const std::vector<float>& v, const std::vector<uint32_t>& idx,
                   std::initializer_list<int> layout) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  render_detail::FloatAttributes(layout);
  glBindVertexArray(0);
}

void EnsureDevice() {
  Device& d = D();
  if (d.ready) return;
  d.depth.Link(kDepthVertex, kDepthFragment, "depth");
  d.unlit.Link(kUnlitVertex, kUnlitFragment, "unlit");
  d.sky.Link(kSkyVertex, kSkyFragment, "sky");
  glUseProgram(d.sky.id);
  glUniform1i(d.sky.U(uCloudTex), 1);
  glUseProgram(0);
  {
    std::vector<uint32_t> idx;
    const std::vector<float> dirs = SkyDome(idx);
    StaticBuffers(d.skyVao, d.skyVbo, d.skyEbo, dirs, idx, {3});
    d.skyIndexCount = static_cast<GLsizei>(idx.size());
  }
  glGenTextures(1, &d.shadowTex);
  glBindTexture(GL_TEXTURE_2D, d.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  render_detail::LinearClampTexture2D();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &d.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
  // GLES 3.0 has no glDrawBuffer; glDrawBuffers with GL_NONE is common to both.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("render: shadow map target is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGenBuffers(1, &d.instVbo);
  glGenVertexArrays(1, &d.dynVao);
  glGenBuffers(1, &d.dynVbo);
  glBindVertexArray(d.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.dynVbo);
  render_detail::FloatAttributes({3, 2, 4});  // position, uv, colour
  glBindVertexArray(0);
  // Everything a level may ask for is made now, not in the middle of play:
  // the images, and the shader variants of the shared materials as the
  // game's scenes draw them (fog on, with and without shadows).
  TextureSynth::MakeAll();
  for (const std::string& name : TextureSynth::Names()) TextureFor(name);
  for (const MaterialPtr& m : SharedMaterials())
    for (bool shadows : {true, false}) {
      LitKey k = KeyFor(*m, shadows, true);
      LitProgram(k);
      if (k.texMode == 2) {
        k.texMode = 3;
        LitProgram(k);
      }
    }
  glUseProgram(0);
  d.ready = true;
}

void FreeMesh(GpuMesh& g) {
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ebo);
  glDeleteVertexArrays(1, &g.vao);
  g = GpuMesh{};
}

// GL copy of a synthesised image, made on first use: repeated, mipmapped.
GLuint TextureFor(const std::string& name) {
  Device& d = D();
  if (auto it = d.textures.find(name); it != d.textures.end()) return it->second;
  GLuint id = 0;
  if (const SynthImage* img = TextureSynth::Get(name)) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->size, img->size, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Bilinear from the nearest level: the software renderer pays per texel
    // read, and a blend of two levels looks the same on these busy images.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  d.textures[name] = id;
  return id;
}

// The lit shader variant for a key, compiled on first use. Texture units are
// fixed: 0 the shadow map, 1 and 2 the material's images, 3 the slow swell
// laid over terrains.
Program& LitProgram(const LitKey& k) {
  Device& d = D();
  Program& p = d.lit[k.Packed()];
  if (p.id) return p;
  const std::string defines = "#define PATTERN " + std::to_string(k.pattern) + "\n#define TEXMODE " +
                              std::to_string(k.texMode) + "\n#define SPECULAR " + (k.specular ? "1" : "0") +
                              "\n#define SHADOWS " + (k.shadows ? "1" : "0") + "\n#define FOG " + (k.fog ? "1" : "0") +
                              "\n";
  const std::string vertex = defines + kLitVertex, fragment = defines + kLitFragment;
  p.Link(vertex.c_str(), fragment.c_str(), "lit");
  glUseProgram(p.id);
  glUniform1i(p.U(uShadowMap), 0);
  glUniform1i(p.U(uTex), 1);
  glUniform1i(p.U(uTex2), 2);
  glUniform1i(p.U(uMacro), 3);
  return p;
}

// Which of a terrain's images a triangle shows: 1 the first alone (colour
// alpha 1 at its three corners), 2 the second alone (alpha 0), 0 a blend.
int ImageOf(const Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  const float x = mesh.colors[a].a, y = mesh.colors[b].a, z = mesh.colors[c].a;
  if (x == 1.0f && y == 1.0f && z == 1.0f) return 1;
  if (x == 0.0f && y == 0.0f && z == 0.0f) return 2;
  return 0;
}

GpuMesh* Upload(const Mesh& mesh) {
  Device& d = D();
  GpuMesh& g = d.meshes[&mesh];
  g.lastUsed = d.frame;
  if (g.vao && g.version == mesh.version()) return &g;
  if (g.vao) FreeMesh(g);
  g.lastUsed = d.frame;
  ++d.uploads;
  const size_t n = mesh.positions.size();
  std::vector<float> v;
  v.reserve(n * 12);
  for (size_t i = 0; i < n; ++i) {
    const Vector3& p = mesh.positions[i];
    const Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
    const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2();
    const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
    v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  // A terrain's triangles go in runs by the images they show, so each run
  // takes the variant that reads only what it shows: most of a terrain
  // shows one image alone, and a texel read is a large part of a pixel's cost.
  const bool byImage = mesh.submeshBounds.size() == mesh.submeshes.size() && mesh.colors.size() == n;
  std::vector<uint32_t> idx;
  std::vector<uint32_t> runs[3];
  for (const auto& sm : mesh.submeshes) {
    for (auto& r : runs) r.clear();
    for (size_t t = 0; t + 2 < sm.size(); t += 3) {
      if (sm[t] >= n || sm[t + 1] >= n || sm[t + 2] >= n) continue;
      const int image = byImage ? ImageOf(mesh, sm[t], sm[t + 1], sm[t + 2]) : 0;
      runs[image].insert(runs[image].end(), {sm[t], sm[t + 1], sm[t + 2]});
    }
    const size_t start = idx.size();
    std::array<std::pair<size_t, GLsizei>, 3> at{};
    for (int image : {1, 2, 0}) {
      at[static_cast<size_t>(image)] = {idx.size() * sizeof(uint32_t), static_cast<GLsizei>(runs[image].size())};
      idx.insert(idx.end(), runs[image].begin(), runs[image].end());
    }
    g.submeshes.emplace_back(start * sizeof(uint32_t), static_cast<GLsizei>(idx.size() - start));
    if (byImage) g.imageRuns.push_back(at);
  }
  StaticBuffers(g.vao, g.vbo, g.ebo, v, idx, {3, 3, 2, 4});  // position, normal, uv, colour
  // Per-instance attributes follow; their pointers are set per draw.
  glBindVertexArray(g.vao);
  for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.version = mesh.version();
  return &g;
}

// Planes of a view-projection matrix (Gribb/Hartmann), for sphere culling.
struct Frustum {
  Vector4 p[6];
  explicit Frustum(const Matrix4x4& m) {
    auto row = [&](int r) { return Vector4(m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b, float s) { return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w); };
    p[0] = add(r3, r0, 1);
    p[1] = add(r3, r0, -1);
    p[2] = add(r3, r1, 1);
    p[3] = add(r3, r1, -1);
    p[4] = add(r3, r2, 1);
    p[5] = add(r3, r2, -1);
    for (auto& q : p) {
      const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
      if (len > 0) q = Vector4(q.x / len, q.y / len, q.z / len, q.w / len);
    }
  }
  bool Sees(const Vector3& c, float r) const {
    for (const auto& q : p)
      if (Distance(q, c) < -r) return false;
    return true;
  }
  // Whether any of a sphere of radius r swept from a to b is inside.
  bool SeesColumn(const Vector3& a, const Vector3& b, float r) const {
    for (const auto& q : p)
      if (std::max(Distance(q, a), Distance(q, b)) < -r) return false;
    return true;
  }
  static float Distance(const Vector4& q, const Vector3& c) { return q.x * c.x + q.y * c.y + q.z * c.z + q.w; }
};

struct DrawItem {
  const Mesh* mesh;
  Matrix4x4 model;
  Vector3 scale;
  const Material* material;
  int submesh;
  float distance;
  LitKey key;
  int program;  // key.Packed()
  int materialRank, meshRank;
  size_t instance = 0;  // index of its data in the frame's instance buffer
  // Its bounding sphere in the light's space (z along the light's travel),
  // for matching casters with receivers.
  Vector3 lightPos;
  Vector3 center;   // in the world
  float radius = 0;
  float bottom = 0;  // lowest point of its box in the world
  bool needed = false;  // a caster that shades something seen, a receiver that a kept caster shades
  int image = 0;  // a terrain piece of one image (texMode 3): 1 its first, 2 its second
  bool imageRun = false;  // draws only its submesh's triangles that show `image` (GpuMesh::imageRuns)
};

// Which casters can shade what is seen, and which seen receivers can be
// shaded. Seen along the light, a caster shades only what its disc overlaps
// beyond its near side, and its shadow runs down the light only to the
// lowest such receiver: a caster whose column of shadow is out of view, or
// that overlaps no receiver in view, stays out of the map, and a receiver
// that no remaining caster overlaps takes the variant without the look-up
// (the map would answer full light for every pixel of it).
// The pairs are found through a grid over the light's view, so thousands
// of pieces cost about what their real overlaps do. Its lists are reused
// from frame to frame.
struct ShadowPairs {
  static constexpr int kCells = 32;  // per side
  std::vector<std::vector<int>> cells = std::vector<std::vector<int>>(kCells * kCells);  // casters by cell
  std::vector<int> seen;                         // per caster: the last receiver that met it
  std::vector<std::pair<DrawItem*, int>> pairs;  // receiver, caster
  std::vector<float> floors;                     // per caster
};

void MatchShadows(std::vector<DrawItem>& casters, std::initializer_list<std::vector<DrawItem>*> receiverLists,
                  const Frustum& view, const Vector3& lightDir, ShadowPairs& sp) {
  // Two texels of the map's filtering beyond the receivers' offset.
  constexpr float kMargin = kReceiverMargin + 4.0f * kShadowRadius / kShadowSize;
  constexpr int kCells = ShadowPairs::kCells;
  auto overlaps = [](const DrawItem& r, const DrawItem& c) {
    const float dx = r.lightPos.x - c.lightPos.x, dy = r.lightPos.y - c.lightPos.y;
    const float reach = r.radius + c.radius + kMargin;
    return dx * dx + dy * dy < reach * reach && r.lightPos.z + r.radius > c.lightPos.z - c.radius;
  };
  sp.pairs.clear();
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const DrawItem& c : casters) {
    x0 = std::min(x0, c.lightPos.x - c.radius);
    y0 = std::min(y0, c.lightPos.y - c.radius);
    x1 = std::max(x1, c.lightPos.x + c.radius);
    y1 = std::max(y1, c.lightPos.y + c.radius);
  }
  const float cell = std::max({(x1 - x0) / kCells, (y1 - y0) / kCells, 0.25f});
  // The cells a disc of radius r around p covers (clamped to the grid).
  auto cellsOf = [&](const Vector3& p, float r, int out[4]) {
    auto at = [&](float v, float lo) {
      return std::clamp(static_cast<int>(std::floor((v - lo) / cell)), 0, kCells - 1);
    };
    out[0] = at(p.x - r, x0), out[1] = at(p.x + r, x0), out[2] = at(p.y - r, y0), out[3] = at(p.y + r, y0);
  };
  for (auto& list : sp.cells) list.clear();
  for (size_t ci = 0; ci < casters.size(); ++ci) {
    int b[4];
    cellsOf(casters[ci].lightPos, casters[ci].radius, b);
    for (int y = b[2]; y <= b[3]; ++y)
      for (int x = b[0]; x <= b[1]; ++x) sp.cells[static_cast<size_t>(y * kCells + x)].push_back(static_cast<int>(ci));
  }
  sp.seen.assign(casters.size(), -1);
  int serial = 0;
  for (std::vector<DrawItem>* list : receiverLists)
    for (DrawItem& r : *list) {
      if (!r.key.shadows || casters.empty()) continue;
      ++serial;
      int b[4];
      cellsOf(r.lightPos, r.radius + kMargin, b);
      for (int y = b[2]; y <= b[3]; ++y)
        for (int x = b[0]; x <= b[1]; ++x)
          for (int ci : sp.cells[static_cast<size_t>(y * kCells + x)]) {
            if (sp.seen[static_cast<size_t>(ci)] == serial) continue;
            sp.seen[static_cast<size_t>(ci)] = serial;
            if (overlaps(r, casters[static_cast<size_t>(ci)])) sp.pairs.emplace_back(&r, ci);
          }
    }
  // Each caster's shadow runs down to the lowest receiver it overlaps.
  sp.floors.assign(casters.size(), std::numeric_limits<float>::infinity());
  for (const auto& [r, ci] : sp.pairs)
    sp.floors[static_cast<size_t>(ci)] = std::min(sp.floors[static_cast<size_t>(ci)], r->bottom);
  for (size_t ci = 0; ci < casters.size(); ++ci) {
    DrawItem& c = casters[ci];
    const float floor = sp.floors[ci];
    c.needed = floor < std::numeric_limits<float>::infinity();
    if (c.needed && lightDir.y < -0.05f) {
      const float run = std::max(0.0f, c.center.y + c.radius - floor) / -lightDir.y;
      c.needed = view.SeesColumn(c.center, c.center + lightDir * run, c.radius + kMargin);
    }
  }
  // Receivers keep the look-up only where a caster that stays shades them.
  for (const auto& [r, ci] : sp.pairs)
    if (casters[static_cast<size_t>(ci)].needed) r->needed = true;
  for (std::vector<DrawItem>* list : receiverLists)
    for (DrawItem& r : *list) {
      if (!r.key.shadows || r.needed) continue;
      r.key.shadows = false;
      r.program = r.key.Packed();
    }
  casters.erase(std::remove_if(casters.begin(), casters.end(), [](const DrawItem& c) { return !c.needed; }),
                casters.end());
}

// Whether two neighbours in a sorted list draw as one instanced call.
bool SameDraw(const DrawItem& a, const DrawItem& b, bool byMaterial) {
  return a.mesh == b.mesh && a.submesh == b.submesh && a.imageRun == b.imageRun &&
         (!byMaterial || (a.material == b.material && a.program == b.program && a.image == b.image));
}

// Opaque draws grouped by shader variant, material and mesh, so state changes
// between neighbours are few; nearer first within a group (the pieces of a
// terrain or of combined scenery too), so hidden pixels fail the depth test
// before they are shaded.
bool OpaqueOrder(const DrawItem& a, const DrawItem& b) {
  if (a.program != b.program) return a.program < b.program;
  if (a.materialRank != b.materialRank) return a.materialRank < b.materialRank;
  if (a.image != b.image) return a.image < b.image;
  if (a.meshRank != b.meshRank) return a.meshRank < b.meshRank;
  return a.distance < b.distance;
}

// The order in which materials and meshes are first met in a frame: a sort
// key that is the same from run to run, where their addresses are not. Open
// addressing over a reused table, so a frame allocates nothing once warm.
class FirstSeen {
 public:
  void Reset() {
    if (slots_.empty()) slots_.resize(256);
    std::fill(slots_.begin(), slots_.end(), Slot{});
    next_ = 0;
  }
  int Of(const void* p) {
    if (static_cast<size_t>(next_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = Find(p);
    if (!s.key) s = {p, next_++};
    return s.rank;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    int rank = 0;
  };
  Slot& Find(const void* p) {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 17) & mask;
    while (slots_[i].key && slots_[i].key != p) i = (i + 1) & mask;
    return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.key) Find(s.key) = s;
  }
  std::vector<Slot> slots_;
  int next_ = 0;
};

void NormalMatrix(const Matrix4x4& m, float out[9]) {
  // Inverse transpose of the upper 3x3, column-major for glUniformMatrix3fv.
  const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  // Row-major (r, c) of the inverse transpose is cofactor(r, c) / det.
  const float cof[3][3] = {{(e * i - f * h), -(d * i - f * g), (d * h - e * g)},
                           {-(b * i - c * h), (a * i - c * g), -(a * h - b * g)},
                           {(b * f - c * e), -(a * f - c * d), (a * e - b * d)}};
  for (int col = 0; col < 3; ++col)
    for (int r = 0; r < 3; ++r) out[col * 3 + r] = cof[r][col] * inv;
}

}  // namespace

namespace render_detail {
void RendererShutdown() {
  Device& d = D();
  if (d.ready && GLReady()) {
    for (auto& [mesh, g] : d.meshes) FreeMesh(g);
    for (auto& [key, prog] : d.lit) glDeleteProgram(prog.id);
    glDeleteProgram(d.depth.id);
    glDeleteProgram(d.unlit.id);
    glDeleteProgram(d.sky.id);
    for (auto& [name, id] : d.textures) glDeleteTextures(1, &id);
    glDeleteVertexArrays(1, &d.skyVao);
    glDeleteBuffers(1, &d.skyVbo);
    glDeleteBuffers(1, &d.skyEbo);
    glDeleteTextures(1, &d.shadowTex);
    glDeleteFramebuffers(1, &d.shadowFbo);
    glDeleteBuffers(1, &d.dynVbo);
    glDeleteBuffers(1, &d.instVbo);
    glDeleteVertexArrays(1, &d.dynVao);
  }
  d = Device{};
}
}  // namespace render_detail

struct Renderer::Impl {
  std::vector<DrawItem> opaque, transparent, casters;
  FirstSeen ranks;
  ShadowPairs shadowPairs;
  std::vector<float> dyn, instances;
};

Renderer::Renderer(Engine& engine) : EngineModule(engine), impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

int Renderer::AddOverlay(int order, std::function<void()> draw) {
  Callbacks& c = CB();
  const int id = c.nextId++;
  c.overlays.emplace_back(order, id, std::move(draw));
  std::stable_sort(c.overlays.begin(), c.overlays.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
  });
  return id;
}

void Renderer::RemoveOverlay(int id) {
  auto& o = CB().overlays;
  o.erase(std::remove_if(o.begin(), o.end(), [id](const auto& e) { return std::get<1>(e) == id; }), o.end());
}

int Renderer::AddWorldDrawer(std::function<void(WorldDraw&)> draw) {
  Callbacks& c = CB();
  const int id = c.nextId++;
  c.drawers.emplace_back(id, std::move(draw));
  return id;
}

void Renderer::RemoveWorldDrawer(int id) {
  auto& v = CB().drawers;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& e) { return e.first == id; }), v.end());
}

RenderStats Renderer::stats() { return CB().stats; }
void Renderer::SetStatsOverlay(bool on) { CB().statsOverlay = on; }
bool Renderer::statsOverlay() { return CB().statsOverlay; }

void Renderer::Render() {
  if (!render_detail::GLReady() || Lifecycle::inBackground()) return;
  const auto t0 = std::chrono::steady_clock::now();
  EnsureDevice();
  Device& d = D();
  ++d.frame;
  RenderStats st;
  const int W = std::max(1, Window::drawableWidth()), H = std::max(1, Window::drawableHeight());
  if (W != Screen::width() || H != Screen::height()) Screen::SetSize(W, H);

  const RenderSettings* rs = RenderSettings::current();
  const RenderSettings defaults;
  const RenderSettings& s = rs ? *rs : defaults;

  const GLuint target = render_detail::FrameTarget(W, H);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, W, H);
  glDepthMask(GL_TRUE);
  const Color clear = s.gradientSky ? s.fogColor : s.skyColor;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera* cam = Camera::main();
  Impl& im = *impl_;
  im.opaque.clear();
  im.transparent.clear();
  im.casters.clear();
  im.ranks.Reset();
  if (cam) {
    const Matrix4x4 view = cam->worldToCameraMatrix();
    const Matrix4x4 viewProj = cam->projectionMatrix() * view;
    const Frustum frustum(viewProj);
    const Vector3 camPos = cam->transform().position();
    const Vector3 camFwd = cam->transform().forward();

    // Light and its shadow volume: an orthographic box centred ahead of the
    // camera, snapped to whole texels so shadows do not crawl as it moves.
    Light* light = Light::main();
    Vector3 lightDir = Quaternion::Euler(50, -30, 0) * Vector3::forward();
    Color lightColor(0, 0, 0, 1);
    Quaternion lightRot = Quaternion::Euler(50, -30, 0);
    if (light) {
      lightRot = light->transform().rotation();
      lightDir = light->transform().forward();
      lightColor = light->color * light->intensity;
    }
    const bool shadows = light && light->shadows;
    Matrix4x4 lightVP;
    const Matrix4x4 lview = Matrix4x4::TRS(Vector3::zero(), lightRot, Vector3::one()).inverse();
    {
      const Vector3 center = camPos + camFwd * (kShadowRadius * 0.6f);
      Vector3 lc = lview.MultiplyPoint3x4(center);
      const float texel = 2.0f * kShadowRadius / kShadowSize;
      lc.x = std::floor(lc.x / texel) * texel;
      lc.y = std::floor(lc.y / texel) * texel;
      const Matrix4x4 proj = Matrix4x4::Orthographic(lc.x - kShadowRadius, lc.x + kShadowRadius, lc.y - kShadowRadius,
                                                     lc.y + kShadowRadius, lc.z - kShadowDepth, lc.z + kShadowDepth);
      lightVP = proj * lview;
    }
    const Frustum lightFrustum(lightVP);

    for (MeshRenderer* mr : render_detail::Live<MeshRenderer>()) {
      if (!render_detail::InCurrentEngine(mr) || mr->sharedMaterials.empty()) continue;
      Ref<MeshFilter> mf = mr->gameObject().GetComponent<MeshFilter>();
      if (!mf || !mf->sharedMesh || mf->sharedMesh->positions.empty()) continue;
      const Mesh& mesh = *mf->sharedMesh;
      const Transform& t = mr->transform();
      const Matrix4x4& model = t.localToWorldMatrix();
      const Vector3 scale = t.lossyScale();
      const float maxScale = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
      const Vector3 center = model.MultiplyPoint3x4(mesh.bounds.center());
      const float radius = mesh.bounds.extents().magnitude() * maxScale;
      const bool visible = frustum.Sees(center, radius);
      // Shadows fall only inside the light's box; a piece wholly outside it
      // takes the variant without the look-up, which would find full light
      // for every pixel anyway (the margin covers the receivers' offset).
      const bool inLight = shadows && lightFrustum.Sees(center, radius + kReceiverMargin);
      const bool casts = inLight && mr->castShadows;
      const bool receives = inLight && mr->receiveShadows;
      if (!visible && !casts) continue;
      const float dist = (center - camPos).magnitude();
      // Large meshes (terrains) carry bounds per submesh, culled one by one.
      const bool ownBounds = mesh.submeshBounds.size() == static_cast<size_t>(mesh.subMeshCount());
      // Terrain triangles where one image shows alone skip the other's reads.
      const GpuMesh* byImage = nullptr;
      if (visible && ownBounds) {
        const GpuMesh* g = Upload(mesh);
        if (g->imageRuns.size() == mesh.submeshes.size()) byImage = g;
      }
      for (int i = 0; i < mesh.subMeshCount(); ++i) {
        const size_t mi = std::min(static_cast<size_t>(i), mr->sharedMaterials.size() - 1);
        const Material* mat = mr->sharedMaterials[mi].get();
        if (!mat) continue;
        bool see = visible, cast = casts, lit = receives;
        float d = dist, r = radius;
        Vector3 c = center, ext = mesh.bounds.extents();
        if (ownBounds) {
          const Bounds& b = mesh.submeshBounds[static_cast<size_t>(i)];
          ext = b.extents();
          c = model.MultiplyPoint3x4(b.center());
          r = b.extents().magnitude() * maxScale;
          see = visible && frustum.Sees(c, r);
          const bool inside = lightFrustum.Sees(c, r + kReceiverMargin);
          cast = casts && inside;
          lit = receives && inside;
          d = (c - camPos).magnitude();
        }
        const LitKey key = KeyFor(*mat, lit, s.fog);
        DrawItem item{&mesh, model, scale, mat, i, d, key, key.Packed(), im.ranks.Of(mat), im.ranks.Of(&mesh)};
        item.lightPos = lview.MultiplyPoint3x4(c);
        item.center = c;
        item.radius = r;
        item.bottom = c.y - (std::fabs(model.at(1, 0)) * ext.x + std::fabs(model.at(1, 1)) * ext.y +
                             std::fabs(model.at(1, 2)) * ext.z);
        if (cast && !mat->transparent) im.casters.push_back(item);
        if (!see) continue;
        std::vector<DrawItem>& list = mat->transparent ? im.transparent : im.opaque;
        if (key.texMode != 2 || !byImage) {
          list.push_back(item);
          continue;
        }
        // One draw per run of the piece's triangles that is not empty.
        item.imageRun = true;
        for (int image : {1, 2, 0}) {
          if (!byImage->imageRuns[static_cast<size_t>(i)][static_cast<size_t>(image)].second) continue;
          item.image = image;
          item.key.texMode = image ? 3 : 2;
          item.program = item.key.Packed();
          list.push_back(item);
        }
      }
    }
    if (shadows) MatchShadows(im.casters, {&im.opaque, &im.transparent}, frustum, lightDir, im.shadowPairs);
    std::sort(im.opaque.begin(), im.opaque.end(), OpaqueOrder);
    std::sort(im.casters.begin(), im.casters.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.meshRank != b.meshRank ? a.meshRank < b.meshRank : a.submesh < b.submesh;
    });
    std::sort(im.transparent.begin(), im.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    // One upload of every draw's instance data for the frame.
    std::vector<float>& inst = im.instances;
    inst.clear();
    for (auto* list : {&im.opaque, &im.casters, &im.transparent})
      for (DrawItem& it : *list) {
        it.instance = inst.size() / kInstanceFloats;
        inst.insert(inst.end(), it.model.m, it.model.m + 16);
        float nm[9];
        NormalMatrix(it.model, nm);
        inst.insert(inst.end(), nm, nm + 9);
        inst.insert(inst.end(), {it.scale.x, it.scale.y, it.scale.z});
      }
    glBindBuffer(GL_ARRAY_BUFFER, d.instVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(float)), inst.data(), GL_STREAM_DRAW);
    // Runs of the same mesh (and material, where it matters) in a sorted
    // list, each drawn as one instanced call.
    auto drawRuns = [&](const std::vector<DrawItem>& list, bool byMaterial, auto&& beforeRun) {
      GLuint lastVao = 0;
      std::uint64_t uploads = d.uploads;
      for (size_t i = 0; i < list.size();) {
        size_t end = i + 1;
        while (end < list.size() && SameDraw(list[i], list[end], byMaterial)) ++end;
        const DrawItem& it = list[i];
        GpuMesh* g = Upload(*it.mesh);
        if (d.uploads != uploads) lastVao = 0, uploads = d.uploads;
        beforeRun(it);
        if (g->vao != lastVao) glBindVertexArray(lastVao = g->vao);
        PointInstances(d.instVbo, it.instance);
        const size_t sub = static_cast<size_t>(it.submesh);
        const auto& sm = it.imageRun ? g->imageRuns[sub][static_cast<size_t>(it.image)] : g->submeshes[sub];
        const GLsizei count = static_cast<GLsizei>(end - i);
        glDrawElementsInstanced(GL_TRIANGLES, sm.second, GL_UNSIGNED_INT, reinterpret_cast<void*>(sm.first), count);
        ++st.drawCalls;
        st.triangles += sm.second / 3 * count;
        i = end;
      }
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our meshes wind clockwise seen from outside (left-handed axes).
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Shadow pass.
    if (shadows) {
      glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
      glViewport(0, 0, kShadowSize, kShadowSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 3.0f);
      glUseProgram(d.depth.id);
      glUniformMatrix4fv(d.depth.U(uLightVP), 1, GL_FALSE, lightVP.m);
      const int trianglesBefore = st.triangles;
      drawRuns(im.casters, false, [](const DrawItem&) {});
      st.shadowTriangles = st.triangles - trianglesBefore;
      st.triangles = trianglesBefore;  // the count is of the view's triangles
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, W, H);
    }

    // Lit passes: each item takes the shader variant of its material; shared
    // uniforms go to a variant the first time it is used in a frame.
    const float now = static_cast<float>(engine().time());
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, TextureFor("clouds"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    auto useLit = [&](const LitKey& key) -> Program& {
      Program& p = LitProgram(key);
      glUseProgram(p.id);
      if (p.frame == d.frame) return p;
      p.frame = d.frame;
      glUniformMatrix4fv(p.U(uViewProj), 1, GL_FALSE, viewProj.m);
      glUniformMatrix4fv(p.U(uLightVP), 1, GL_FALSE, lightVP.m);
      glUniform3f(p.U(uLightDir), lightDir.x, lightDir.y, lightDir.z);
      glUniform3f(p.U(uLightColor), lightColor.r, lightColor.g, lightColor.b);
      glUniform3f(p.U(uAmbient), s.ambientLight.r, s.ambientLight.g, s.ambientLight.b);
      glUniform3f(p.U(uFogColor), s.fogColor.r, s.fogColor.g, s.fogColor.b);
      glUniform3f(p.U(uSkyColor), s.skyColor.r, s.skyColor.g, s.skyColor.b);
      glUniform3f(p.U(uFog), s.fog ? 1.0f : 0.0f, s.fogStart, s.fogEnd);
      glUniform3f(p.U(uCamPos), camPos.x, camPos.y, camPos.z);
      glUniform1f(p.U(uShadowTexel), 1.0f / kShadowSize);
      glUniform1f(p.U(uTime), now);
      return p;
    };
    auto drawList = [&](const std::vector<DrawItem>& list) {
      // What is bound now, as far as this list knows: a change of program
      // forgets the uniforms; texture units 1 and 2 belong to materials here.
      const Material* lastMat = nullptr;
      int lastKey = -1, lastImage = -1;
      Program* p = nullptr;
      GLuint unitTex[3] = {~0u, ~0u, ~0u};
      auto bindTex = [&](int unit, GLuint tex) {
        if (unitTex[unit] == tex) return;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, tex);
        glActiveTexture(GL_TEXTURE0);
        unitTex[unit] = tex;
      };
      drawRuns(list, true, [&](const DrawItem& it) {
        const Material& m = *it.material;
        const LitKey& key = it.key;
        if (it.program != lastKey) {
          p = &useLit(key);
          lastKey = it.program;
          lastMat = nullptr;
        }
        if (it.material != lastMat || it.image != lastImage) {
          glUniform4f(p->U(uColor), m.color.r, m.color.g, m.color.b, m.color.a);
          glUniform4f(p->U(uColor2), m.color2.r, m.color2.g, m.color2.b, m.color2.a);
          glUniform1f(p->U(uPatternScale), m.patternScale);
          glUniform1f(p->U(uEmission), m.emission);
          glUniform1f(p->U(uSpecular), m.specular);
          glUniform1f(p->U(uTexScale), 1.0f / m.textureScale);
          if (key.texMode == 3) {
            bindTex(1, TextureFor(it.image == 2 ? m.texture2 : m.texture));
          } else if (key.texMode) {
            bindTex(1, TextureFor(m.texture.empty() ? "water" : m.texture));
            if (key.texMode == 2) bindTex(2, TextureFor(m.texture2));
          }
          lastMat = it.material;
          lastImage = it.image;
        }
      });
    };
    drawList(im.opaque);

    if (s.gradientSky) {
      Program& k = d.sky;
      glUseProgram(k.id);
      Matrix4x4 viewRot = view;  // the dome moves with the camera: no translation
      viewRot.at(0, 3) = viewRot.at(1, 3) = viewRot.at(2, 3) = 0;
      const Matrix4x4 skyVP = cam->projectionMatrix() * viewRot;
      glUniformMatrix4fv(k.U(uViewRotProj), 1, GL_FALSE, skyVP.m);
      glUniform3f(k.U(uSkyColor), s.skyColor.r, s.skyColor.g, s.skyColor.b);
      glUniform3f(k.U(uFogColor), s.fogColor.r, s.fogColor.g, s.fogColor.b);
      glUniform3f(k.U(uLightDir), lightDir.x, lightDir.y, lightDir.z);
      glUniform3f(k.U(uLightColor), lightColor.r, lightColor.g, lightColor.b);
      glUniform1f(k.U(uClouds), s.clouds);
      glUniform1f(k.U(uTime), now);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, TextureFor("clouds"));
      glActiveTexture(GL_TEXTURE0);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(d.skyVao);
      glDrawElements(GL_TRIANGLES, d.skyIndexCount, GL_UNSIGNED_INT, nullptr);
      ++st.drawCalls;
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_TRUE);
    }

    // World drawers: blended, depth-tested, not depth-written.
    WorldDraw wd;
    for (auto& [id, fn] : std::vector(CB().drawers)) {
      try {
        fn(wd);
      } catch (const std::exception& e) {
        Log::Error(std::string("render: world drawer failed: ") + e.what());
      }
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!wd.quads.empty() || !wd.lines.empty()) {
      const Vector3 right = cam->transform().right(), up = cam->transform().up();
      std::vector<float>& v = im.dyn;
      v.clear();
      auto vert = [&](const Vector3& p3, float u, float vv, const Color& c) {
        v.insert(v.end(), {p3.x, p3.y, p3.z, u, vv, c.r, c.g, c.b, c.a});
      };
      // Back to front so overlapping soft sprites blend right.
      std::sort(wd.quads.begin(), wd.quads.end(), [&](const WorldDraw::Quad& a, const WorldDraw::Quad& b) {
        return (a.pos - camPos).sqrMagnitude() > (b.pos - camPos).sqrMagnitude();
      });
      for (const auto& q : wd.quads) {
        const Vector3 r = right * (q.size * 0.5f), u = up * (q.size * 0.5f);
        const Vector3 a = q.pos - r - u, b = q.pos + r - u, c = q.pos + r + u, e = q.pos - r + u;
        vert(a, 0, 0, q.color); vert(e, 0, 1, q.color); vert(c, 1, 1, q.color);
        vert(a, 0, 0, q.color); vert(c, 1, 1, q.color); vert(b, 1, 0, q.color);
      }
      const GLsizei quadVerts = static_cast<GLsizei>(v.size() / 9);
      for (const auto& l : wd.lines) {
        vert(l.a, 0.5f, 0.5f, l.color);
        vert(l.b, 0.5f, 0.5f, l.color);
      }
      const GLsizei lineVerts = static_cast<GLsizei>(v.size() / 9) - quadVerts;
      Program& u = d.unlit;
      glUseProgram(u.id);
      glUniformMatrix4fv(u.U(uViewProj), 1, GL_FALSE, viewProj.m);
      glUniform3f(u.U(uFogColor), s.fogColor.r, s.fogColor.g, s.fogColor.b);
      glUniform3f(u.U(uFog), s.fog ? 1.0f : 0.0f, s.fogStart, s.fogEnd);
      glUniform3f(u.U(uCamPos), camPos.x, camPos.y, camPos.z);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(d.dynVao);
      glBindBuffer(GL_ARRAY_BUFFER, d.dynVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
      if (quadVerts) {
        glDrawArrays(GL_TRIANGLES, 0, quadVerts);
        ++st.drawCalls;
        st.triangles += quadVerts / 3;
      }
      if (lineVerts) {
        glDrawArrays(GL_LINES, quadVerts, lineVerts);
        ++st.drawCalls;
      }
      glEnable(GL_CULL_FACE);
    }
    drawList(im.transparent);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }

  // Drop buffers of meshes not drawn for a while (their meshes may be gone).
  if (d.frame % 120 == 0) {
    for (auto it = d.meshes.begin(); it != d.meshes.end();) {
      if (d.frame - it->second.lastUsed > 240) {
        FreeMesh(it->second);
        it = d.meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Interface.
  Callbacks& cb = CB();
  render_detail::Draw2DBegin(W, H);
  for (auto& [order, id, fn] : std::vector(cb.overlays)) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("render: overlay failed: ") + e.what());
    }
  }
  const auto t1 = std::chrono::steady_clock::now();
  st.frameMs = std::chrono::duration<float, std::milli>(t1 - t0).count();
  if (cb.statsOverlay) {
    char line[160];
    std::snprintf(line, sizeof line, "frame %.1f ms (%.1f ms draw)  draw calls %d  triangles %d",
                  static_cast<double>(engine().unscaledDeltaTime() * 1000.0f), static_cast<double>(cb.stats.frameMs),
                  cb.stats.drawCalls, cb.stats.triangles);
    Draw2D::Rect(8, 8, 560, 30, Color(0, 0, 0, 0.55f));
    Draw2D::Text(line, 16, 8, 540, 30, 18, Color::white(), 0);
  }
  render_detail::Draw2DEnd();
  cb.stats = st;
  Window::Present();
}

}  // namespace eng
