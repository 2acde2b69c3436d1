// Builders for the procedural meshes. Curved shapes come from one grid walker
// (rows climb the surface, columns go right as seen from outside), so the
// winding rule lives in one place; flat faces sort their own winding from the
// normal they are meant to have.
#include "platform/render/MeshPrimitives.h"

#include <algorithm>
#include <functional>

namespace eng::MeshPrimitives {

namespace {

struct SurfacePoint {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

class Builder {
 public:
  explicit Builder(const char* name) : mesh_(std::make_shared<Mesh>(name)) { mesh_->submeshes.resize(1); }

  uint32_t Add(const SurfacePoint& p) {
    mesh_->positions.push_back(p.position);
    mesh_->normals.push_back(p.normal);
    mesh_->uv.push_back(p.uv);
    return static_cast<uint32_t>(mesh_->positions.size() - 1);
  }

  // Clockwise from outside; slivers at poles and apexes are dropped so no
  // zero-area triangle reaches the rasteriser or the normal tests.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh_->positions;
    if (Vector3::Cross(p[b] - p[a], p[c] - p[a]).sqrMagnitude() < 1e-14f) return;
    auto& idx = mesh_->submeshes[0];
    idx.insert(idx.end(), {a, b, c});
  }

  // (rows + 1) x (cols + 1) vertices; row r, column c maps to (v, u) in
  // [0,1]^2. Increasing u must go right and increasing v up, seen from
  // outside, which makes the triangles below clockwise.
  void Grid(int rows, int cols, const std::function<SurfacePoint(int r, int c)>& at) {
    const uint32_t base = static_cast<uint32_t>(mesh_->positions.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= cols; ++c) Add(at(r, c));
    }
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const uint32_t bl = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        const uint32_t br = bl + 1, tl = bl + stride, tr = tl + 1;
        Tri(bl, tl, tr);
        Tri(bl, tr, br);
      }
    }
  }

  // Convex planar polygon with one normal; uv spans the face's own extent
  // in its right/up axes so each face shows the whole texture once.
  void Flat(std::vector<Vector3> pts, const Vector3& normal) {
    const Vector3 n = normal.normalized();
    const Vector3 upRef = std::fabs(n.y) > 0.99f ? Vector3(0, 0, n.y > 0 ? 1.0f : -1.0f) : Vector3::up();
    const Vector3 right = Vector3::Cross(n, upRef).normalized();
    const Vector3 up = Vector3::Cross(right, n).normalized();
    if (Vector3::Dot(Vector3::Cross(pts[1] - pts[0], pts[2] - pts[0]), n) < 0.0f) std::reverse(pts.begin(), pts.end());
    float u0 = Mathf::Infinity, u1 = -Mathf::Infinity, v0 = Mathf::Infinity, v1 = -Mathf::Infinity;
    for (const auto& p : pts) {
      u0 = std::min(u0, Vector3::Dot(p, right));
      u1 = std::max(u1, Vector3::Dot(p, right));
      v0 = std::min(v0, Vector3::Dot(p, up));
      v1 = std::max(v1, Vector3::Dot(p, up));
    }
    const float du = u1 - u0 > 1e-9f ? u1 - u0 : 1.0f;
    const float dv = v1 - v0 > 1e-9f ? v1 - v0 : 1.0f;
    std::vector<uint32_t> ids;
    for (const auto& p : pts) {
      ids.push_back(Add({p, n, Vector2((Vector3::Dot(p, right) - u0) / du, (Vector3::Dot(p, up) - v0) / dv)}));
    }
    for (size_t i = 1; i + 1 < ids.size(); ++i) Tri(ids[0], ids[i], ids[i + 1]);
  }

  MeshPtr Finish() {
    Mesh& m = *mesh_;
    m.uv2 = m.uv;
    m.colors.assign(m.positions.size(), Color::white());
    m.RecalculateTangents();
    m.RecalculateBounds();
    return mesh_;
  }

  Mesh& mesh() { return *mesh_; }

 private:
  MeshPtr mesh_;
};

float Positive(float v, float fallback) { return v > 0.0f && std::isfinite(v) ? v : fallback; }

// Column c of `segments` round the y axis: its u and the unit direction out
// from the axis. Every surface of revolution walks its columns this way, so
// their seams land on the same angles.
struct Around {
  float u;
  Vector3 radial;
};

Around AroundY(int c, int segments) {
  const float u = static_cast<float>(c) / static_cast<float>(segments);
  const float phi = 2.0f * Mathf::PI * u;
  return {u, Vector3(std::cos(phi), 0, std::sin(phi))};
}

// A latitude row of a sphere-like surface: angle from the equator and the
// vertical offset of the sphere's centre for that row (capsules shift halves).
struct LatRow {
  float latitude;
  float yOffset;
};

void Spheroid(Builder& b, float radius, int segments, const std::vector<LatRow>& rows, float totalHeight) {
  b.Grid(static_cast<int>(rows.size()) - 1, segments, [&](int r, int c) {
    const LatRow& row = rows[static_cast<size_t>(r)];
    const Around a = AroundY(c, segments);
    const float ring = std::cos(row.latitude);
    const Vector3 n(ring * a.radial.x, std::sin(row.latitude), ring * a.radial.z);
    const Vector3 p = n * radius + Vector3(0, row.yOffset, 0);
    return SurfacePoint{p, n, Vector2(a.u, p.y / totalHeight + 0.5f)};
  });
}

// Ring of a flat cap at height y facing up or down, as a fan from its centre.
void Cap(Builder& b, float radius, float y, int segments, bool facingUp) {
  const Vector3 n = facingUp ? Vector3::up() : Vector3::down();
  const uint32_t centre = b.Add({Vector3(0, y, 0), n, Vector2(0.5f, 0.5f)});
  std::vector<uint32_t> ring;
  for (int c = 0; c <= segments; ++c) {
    const float phi = 2.0f * Mathf::PI * static_cast<float>(c) / static_cast<float>(segments);
    const float cx = std::cos(phi), sz = std::sin(phi);
    ring.push_back(b.Add({Vector3(cx * radius, y, sz * radius), n, Vector2(0.5f + 0.5f * cx, 0.5f + 0.5f * sz)}));
  }
  for (int c = 0; c < segments; ++c) {
    // Angle grows counter-clockwise seen from above, so the upward cap walks
    // the ring backwards to stay clockwise from outside.
    if (facingUp) b.Tri(centre, ring[static_cast<size_t>(c) + 1], ring[static_cast<size_t>(c)]);
    else b.Tri(centre, ring[static_cast<size_t>(c)], ring[static_cast<size_t>(c) + 1]);
  }
}

}  // namespace

MeshPtr Box(const Vector3& size) {
  Builder b("Box");
  const Vector3 half = Vector3(Positive(size.x, 1), Positive(size.y, 1), Positive(size.z, 1)) * 0.5f;
  const Vector3 normals[6] = {Vector3::right(), Vector3::left(), Vector3::up(),
                              Vector3::down(),  Vector3::forward(), Vector3::back()};
  for (const Vector3& n : normals) {
    // Two in-face axes; the corners are scaled per axis, which keeps the
    // axis-aligned normals exact.
    const Vector3 a = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
    const Vector3 c = Vector3::Cross(n, a);
    std::vector<Vector3> pts;
    for (const auto& [sa, sc] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
      pts.push_back(Vector3::Scale(n + a * sa + c * sc, half));
    }
    b.Flat(pts, n);
  }
  return b.Finish();
}

MeshPtr Sphere(float radius, int segments) {
  Builder b("Sphere");
  radius = Positive(radius, 0.5f);
  segments = std::max(segments, 4);
  const int rings = std::max(segments / 2, 2);
  std::vector<LatRow> rows;
  for (int r = 0; r <= rings; ++r) {
    rows.push_back({-Mathf::PI / 2 + Mathf::PI * static_cast<float>(r) / static_cast<float>(rings), 0.0f});
  }
  Spheroid(b, radius, segments, rows, 2.0f * radius);
  return b.Finish();
}

MeshPtr Capsule(float radius, float height, int segments) {
  Builder b("Capsule");
  radius = Positive(radius, 0.5f);
  height = std::max(Positive(height, 2.0f), 2.0f * radius);
  segments = std::max(segments, 4);
  const int halfRings = std::max(segments / 4, 2);
  const float shift = height * 0.5f - radius;
  std::vector<LatRow> rows;
  for (int r = 0; r <= halfRings; ++r) {
    rows.push_back({-Mathf::PI / 2 * (1.0f - static_cast<float>(r) / static_cast<float>(halfRings)), -shift});
  }
  // The row pair either side of the equator spans the straight part.
  for (int r = 0; r <= halfRings; ++r) {
    rows.push_back({Mathf::PI / 2 * static_cast<float>(r) / static_cast<float>(halfRings), shift});
  }
  Spheroid(b, radius, segments, rows, height);
  return b.Finish();
}

MeshPtr Cylinder(float radius, float height, int segments) {
  Builder b("Cylinder");
  radius = Positive(radius, 0.5f);
  height = Positive(height, 2.0f);
  segments = std::max(segments, 3);
  b.Grid(1, segments, [&](int r, int c) {
    const Around a = AroundY(c, segments);
    return SurfacePoint{a.radial * radius + Vector3(0, (static_cast<float>(r) - 0.5f) * height, 0), a.radial,
                        Vector2(a.u, static_cast<float>(r))};
  });
  Cap(b, radius, height * 0.5f, segments, true);
  Cap(b, radius, -height * 0.5f, segments, false);
  return b.Finish();
}

MeshPtr Cone(float radius, float height, int segments) {
  Builder b("Cone");
  radius = Positive(radius, 0.5f);
  height = Positive(height, 1.0f);
  segments = std::max(segments, 3);
  b.Grid(1, segments, [&](int r, int c) {
    const Around a = AroundY(c, segments);
    // Perpendicular to the slant line from rim to apex.
    const Vector3 n = (a.radial * height + Vector3(0, radius, 0)).normalized();
    const Vector3 p = r == 0 ? a.radial * radius + Vector3(0, -height * 0.5f, 0) : Vector3(0, height * 0.5f, 0);
    return SurfacePoint{p, n, Vector2(a.u, static_cast<float>(r))};
  });
  Cap(b, radius, -height * 0.5f, segments, false);
  return b.Finish();
}

MeshPtr Plane(float width, float depth, int subdivisions) {
  Builder b("Plane");
  width = Positive(width, 10.0f);
  depth = Positive(depth, 10.0f);
  subdivisions = std::max(subdivisions, 1);
  const float s = static_cast<float>(subdivisions);
  b.Grid(subdivisions, subdivisions, [&](int r, int c) {
    const Vector2 uv(static_cast<float>(c) / s, static_cast<float>(r) / s);
    return SurfacePoint{Vector3((uv.x - 0.5f) * width, 0, (uv.y - 0.5f) * depth), Vector3::up(), uv};
  });
  return b.Finish();
}

MeshPtr Torus(float majorRadius, float minorRadius, int segments, int sides) {
  Builder b("Torus");
  majorRadius = Positive(majorRadius, 1.0f);
  minorRadius = Positive(minorRadius, 0.25f);
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  b.Grid(sides, segments, [&](int r, int c) {
    const Around a = AroundY(c, segments);
    const float v = static_cast<float>(r) / static_cast<float>(sides);
    const float psi = 2.0f * Mathf::PI * v;
    const Vector3 n = a.radial * std::cos(psi) + Vector3(0, std::sin(psi), 0);
    return SurfacePoint{a.radial * majorRadius + n * minorRadius, n, Vector2(a.u, v)};
  });
  return b.Finish();
}

MeshPtr Ramp(const Vector3& size) {
  Builder b("Ramp");
  const float w = Positive(size.x, 1) * 0.5f, h = Positive(size.y, 1) * 0.5f, l = Positive(size.z, 1) * 0.5f;
  b.Flat({{-w, -h, -l}, {w, -h, -l}, {w, -h, l}, {-w, -h, l}}, Vector3::down());
  b.Flat({{-w, -h, l}, {w, -h, l}, {w, h, l}, {-w, h, l}}, Vector3::forward());
  b.Flat({{-w, -h, -l}, {w, -h, -l}, {w, h, l}, {-w, h, l}}, Vector3(0, 2 * l, -2 * h));
  b.Flat({{-w, -h, -l}, {-w, -h, l}, {-w, h, l}}, Vector3::left());
  b.Flat({{w, -h, -l}, {w, -h, l}, {w, h, l}}, Vector3::right());
  return b.Finish();
}

MeshPtr Terrain(float width, float depth, int columns, int rows, const std::vector<float>& heights) {
  Builder b("Terrain");
  width = Positive(width, 10.0f);
  depth = Positive(depth, 10.0f);
  columns = std::max(columns, 2);
  rows = std::max(rows, 2);
  auto height = [&](int r, int c) {
    r = std::clamp(r, 0, rows - 1);
    c = std::clamp(c, 0, columns - 1);
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
    return i < heights.size() && std::isfinite(heights[i]) ? heights[i] : 0.0f;
  };
  const float dx = width / static_cast<float>(columns - 1), dz = depth / static_cast<float>(rows - 1);
  b.Grid(rows - 1, columns - 1, [&](int r, int c) {
    // Central differences (one-sided at the border, through the clamp).
    const float sx = (height(r, c + 1) - height(r, c - 1)) / (dx * static_cast<float>(std::min(c + 1, columns - 1) - std::max(c - 1, 0)));
    const float sz = (height(r + 1, c) - height(r - 1, c)) / (dz * static_cast<float>(std::min(r + 1, rows - 1) - std::max(r - 1, 0)));
    const Vector2 uv(static_cast<float>(c) / static_cast<float>(columns - 1), static_cast<float>(r) / static_cast<float>(rows - 1));
    return SurfacePoint{Vector3(static_cast<float>(c) * dx, height(r, c), static_cast<float>(r) * dz),
                        Vector3(-sx, 1.0f, -sz).normalized(), uv};
  });
  return b.Finish();
}

}  // namespace eng::MeshPrimitives
