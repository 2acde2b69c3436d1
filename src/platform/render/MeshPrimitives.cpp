// Builders for the procedural meshes. Curved shapes come from one grid walker
// (rows climb the surface, columns go right as seen from outside), so the
// winding rule lives in one place; flat faces sort their own winding from the
// normal they are meant to have.
#include "platform/render/MeshPrimitives.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>

namespace eng::MeshPrimitives {

namespace {

struct SurfacePoint {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

class Builder {
 public:
  explicit Builder(const char* name) : ptr_(std::make_shared<Mesh>(name)), mesh_(*ptr_) {
    mesh_.submeshes.resize(1);
    indices_ = &mesh_.submeshes[0];
  }

  // Room for what a shape knows it will add, so big grids are not grown one
  // vertex at a time.
  void Reserve(size_t vertices, size_t indices) {
    mesh_.positions.reserve(mesh_.positions.size() + vertices);
    mesh_.normals.reserve(mesh_.normals.size() + vertices);
    mesh_.uv.reserve(mesh_.uv.size() + vertices);
    indices_->reserve(indices_->size() + indices);
  }

  uint32_t Add(const SurfacePoint& p) {
    mesh_.positions.push_back(p.position);
    mesh_.normals.push_back(p.normal);
    mesh_.uv.push_back(p.uv);
    return static_cast<uint32_t>(mesh_.positions.size() - 1);
  }

  // Clockwise from outside; slivers at poles and apexes are dropped so no
  // zero-area triangle reaches the rasteriser or the normal tests.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh_.positions;
    if (Vector3::Cross(p[b] - p[a], p[c] - p[a]).sqrMagnitude() < 1e-14f) return;
    indices_->insert(indices_->end(), {a, b, c});
  }

  // Triangles from here on go into submesh i (made when missing).
  void Submesh(size_t i) {
    if (mesh_.submeshes.size() <= i) mesh_.submeshes.resize(i + 1);
    indices_ = &mesh_.submeshes[i];
  }

  // (rows + 1) x (cols + 1) vertices; row r, column c maps to (v, u) in
  // [0,1]^2. Increasing u must go right and increasing v up, seen from
  // outside, which makes the triangles below clockwise.
  // `crossDiagonal` splits each cell from top-left to bottom-right instead
  // of bottom-left to top-right.
  template <class At>
  void Grid(int rows, int cols, const At& at, bool crossDiagonal = false) {
    const uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    Reserve(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), cells * 6);
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= cols; ++c) Add(at(r, c));
    }
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const uint32_t bl = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        const uint32_t br = bl + 1, tl = bl + stride, tr = tl + 1;
        if (crossDiagonal) {
          Tri(bl, tl, br);
          Tri(br, tl, tr);
        } else {
          Tri(bl, tl, tr);
          Tri(bl, tr, br);
        }
      }
    }
  }

  // Convex planar polygon with one normal; uv spans the face's own extent
  // in its right/up axes so each face shows the whole texture once. At most
  // eight corners, which every flat face here keeps well within.
  void Flat(std::initializer_list<Vector3> corners, const Vector3& normal) {
    Vector3 pts[8];
    assert(corners.size() >= 3 && corners.size() <= std::size(pts));
    const size_t count = std::min(corners.size(), std::size(pts));
    std::copy_n(corners.begin(), count, pts);
    const Vector3 n = normal.normalized();
    const Vector3 upRef = std::fabs(n.y) > 0.99f ? Vector3(0, 0, n.y > 0 ? 1.0f : -1.0f) : Vector3::up();
    const Vector3 right = Vector3::Cross(n, upRef).normalized();
    const Vector3 up = Vector3::Cross(right, n).normalized();
    if (Vector3::Dot(Vector3::Cross(pts[1] - pts[0], pts[2] - pts[0]), n) < 0.0f) std::reverse(pts, pts + count);
    float u0 = Mathf::Infinity, u1 = -Mathf::Infinity, v0 = Mathf::Infinity, v1 = -Mathf::Infinity;
    for (size_t i = 0; i < count; ++i) {
      u0 = std::min(u0, Vector3::Dot(pts[i], right));
      u1 = std::max(u1, Vector3::Dot(pts[i], right));
      v0 = std::min(v0, Vector3::Dot(pts[i], up));
      v1 = std::max(v1, Vector3::Dot(pts[i], up));
    }
    const float du = u1 - u0 > 1e-9f ? u1 - u0 : 1.0f;
    const float dv = v1 - v0 > 1e-9f ? v1 - v0 : 1.0f;
    Reserve(count, (count - 2) * 3);
    const uint32_t first = static_cast<uint32_t>(mesh_.positions.size());
    for (size_t i = 0; i < count; ++i) {
      const Vector3& p = pts[i];
      Add({p, n, Vector2((Vector3::Dot(p, right) - u0) / du, (Vector3::Dot(p, up) - v0) / dv)});
    }
    for (uint32_t i = 1; i + 1 < count; ++i) Tri(first, first + i, first + i + 1);
  }

  MeshPtr Finish() {
    Mesh& m = mesh_;
    m.uv2 = m.uv;
    m.colors.assign(m.positions.size(), Color::white());
    m.RecalculateBounds();
    return ptr_;
  }

  Mesh& mesh() { return mesh_; }

 private:
  MeshPtr ptr_;
  Mesh& mesh_;
  std::vector<uint32_t>* indices_;  // the submesh triangles go to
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
    auto corner = [&](float sa, float sc) { return Vector3::Scale(n + a * sa + c * sc, half); };
    b.Flat({corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)}, n);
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

MeshPtr Terrain(float width, float depth, int columns, int rows, const std::vector<float>& heights,
                const std::vector<float>& blend) {
  Builder b("Terrain");
  width = Positive(width, 10.0f);
  depth = Positive(depth, 10.0f);
  columns = std::max(columns, 2);
  rows = std::max(rows, 2);
  const size_t samples = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  // Every sample is read up to five times for the slopes: read once, with
  // absent and non-finite heights as 0.
  std::vector<float> grid(samples, 0.0f);
  for (size_t i = 0, n = std::min(samples, heights.size()); i < n; ++i)
    if (std::isfinite(heights[i])) grid[i] = heights[i];
  auto height = [&](int r, int c) {
    r = std::clamp(r, 0, rows - 1);
    c = std::clamp(c, 0, columns - 1);
    return grid[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
  };
  const float dx = width / static_cast<float>(columns - 1), dz = depth / static_cast<float>(rows - 1);
  b.Grid(
      rows - 1, columns - 1,
      [&](int r, int c) {
        // Central differences (one-sided at the border, through the clamp).
        const float sx = (height(r, c + 1) - height(r, c - 1)) /
                         (dx * static_cast<float>(std::min(c + 1, columns - 1) - std::max(c - 1, 0)));
        const float sz = (height(r + 1, c) - height(r - 1, c)) /
                         (dz * static_cast<float>(std::min(r + 1, rows - 1) - std::max(r - 1, 0)));
        const Vector2 uv(static_cast<float>(c) / static_cast<float>(columns - 1),
                         static_cast<float>(r) / static_cast<float>(rows - 1));
        return SurfacePoint{Vector3(static_cast<float>(c) * dx, height(r, c), static_cast<float>(r) * dz),
                            Vector3(-sx, 1.0f, -sz).normalized(), uv};
      },
      true);
  MeshPtr m = b.Finish();
  for (size_t i = 0; i < samples; ++i) {
    const float mix = i < blend.size() && std::isfinite(blend[i]) ? blend[i] : 0.0f;
    m->colors[i].a = 1.0f - std::clamp(mix, 0.0f, 1.0f);
  }
  // Blocks of kBlock x kBlock cells, one submesh each with its own bounds, so
  // only the blocks in view are drawn. Grid made the cells row by row, two
  // triangles (six indices) each.
  constexpr int kBlock = 16;
  const std::vector<uint32_t> all = std::move(m->submeshes[0]);
  m->submeshes.clear();
  const int cellCols = columns - 1, cellRows = rows - 1;
  const size_t blocks = static_cast<size_t>((cellRows + kBlock - 1) / kBlock) *
                        static_cast<size_t>((cellCols + kBlock - 1) / kBlock);
  m->submeshes.reserve(blocks);
  m->submeshBounds.reserve(blocks);
  for (int br = 0; br < cellRows; br += kBlock)
    for (int bc = 0; bc < cellCols; bc += kBlock) {
      std::vector<uint32_t> idx;
      idx.reserve(static_cast<size_t>(kBlock * kBlock * 6));
      Bounds box{Vector3(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity),
                 Vector3(-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity)};
      for (int r = br; r < std::min(br + kBlock, cellRows); ++r)
        for (int c = bc; c < std::min(bc + kBlock, cellCols); ++c) {
          const size_t cell = std::min(static_cast<size_t>(r * cellCols + c) * 6, all.size());
          const size_t end = std::min(cell + 6, all.size());
          idx.insert(idx.end(), all.begin() + static_cast<std::ptrdiff_t>(cell),
                     all.begin() + static_cast<std::ptrdiff_t>(end));
          for (size_t k = cell; k < end; ++k) box.Encapsulate(m->positions[all[k]]);
        }
      if (idx.empty()) continue;
      m->submeshes.push_back(std::move(idx));
      m->submeshBounds.push_back(box);
    }
  return m;
}

namespace {

// A ribbon's centre line with a level cross section at each point; the
// section at a bend bisects it. Paint is laid on the ribbon's own triangles,
// so it neither sinks into it nor floats where a climbing bend twists it.
class Ribbon {
 public:
  Ribbon(const std::vector<Vector3>& pts, float halfWidth) : pts_(pts), hw_(halfWidth) {
    length_.push_back(0);
    for (size_t i = 1; i < pts_.size(); ++i) length_.push_back(length_.back() + (pts_[i] - pts_[i - 1]).magnitude());
    for (size_t i = 0; i < pts_.size(); ++i) {
      const Vector3 d = pts_[std::min(i + 1, pts_.size() - 1)] - pts_[i == 0 ? 0 : i - 1];
      Vector3 flat(d.x, 0, d.z);
      if (flat.sqrMagnitude() < 1e-12f) flat = Vector3::forward();
      right_.push_back(Vector3(flat.z, 0, -flat.x).normalized());
    }
  }
  size_t size() const { return pts_.size(); }
  float length() const { return length_.back(); }
  float lengthAt(size_t i) const { return length_[i]; }
  // Section i at lateral offset x (metres right of the centre).
  Vector3 Section(size_t i, float x) const { return pts_[i] + right_[i] * x; }
  Vector3 Up(size_t i) const {
    const Vector3 fwd = pts_[std::min(i + 1, pts_.size() - 1)] - pts_[i == 0 ? 0 : i - 1];
    const Vector3 n = Vector3::Cross(fwd, right_[i]);
    return n.sqrMagnitude() > 1e-12f ? n.normalized() : Vector3::up();
  }
  // The ribbon's surface at distance s along it, x right of the centre: the
  // quad between two sections is split from its near left to its far right
  // corner, as Builder::Grid splits it.
  Vector3 At(float s, float x) const {
    s = std::clamp(s, 0.0f, length());
    size_t i = 1;
    while (i + 1 < pts_.size() && length_[i] < s) ++i;
    const float seg = length_[i] - length_[i - 1];
    const float t = seg > 1e-6f ? (s - length_[i - 1]) / seg : 0.0f;
    const float w = std::clamp((x + hw_) / (2 * hw_), 0.0f, 1.0f);
    const Vector3 bl = Section(i - 1, -hw_), br = Section(i - 1, hw_), tl = Section(i, -hw_), tr = Section(i, hw_);
    return t >= w ? bl * (1 - t) + tl * (t - w) + tr * w : bl * (1 - w) + br * (w - t) + tr * t;
  }

 private:
  std::vector<Vector3> pts_;
  float hw_;
  std::vector<float> length_;
  std::vector<Vector3> right_;
};

// A painted band from s0 to s1 along the ribbon, between lateral offsets
// x0 < x1, lifted a little.
void Paint(Builder& b, const Ribbon& road, float s0, float s1, float x0, float x1) {
  const Vector3 lift(0, 0.015f, 0);
  const float step = 4.0f;  // follow bends on long lines
  const int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / step)));
  std::vector<uint32_t> left, right;
  for (int k = 0; k <= n; ++k) {
    const float s = s0 + (s1 - s0) * static_cast<float>(k) / static_cast<float>(n);
    left.push_back(b.Add({road.At(s, x0) + lift, Vector3::up(), Vector2(0, s)}));
    right.push_back(b.Add({road.At(s, x1) + lift, Vector3::up(), Vector2(1, s)}));
  }
  for (int k = 0; k < n; ++k) {
    b.Tri(left[static_cast<size_t>(k)], left[static_cast<size_t>(k) + 1], right[static_cast<size_t>(k) + 1]);
    b.Tri(left[static_cast<size_t>(k)], right[static_cast<size_t>(k) + 1], right[static_cast<size_t>(k)]);
  }
}

void Dashes(Builder& b, const Ribbon& road, float from, float to, float dash, float gap, float x0, float x1) {
  for (float s = from; s + dash <= to; s += dash + gap) Paint(b, road, s, s + dash, x0, x1);
}

}  // namespace

MeshPtr Strip(const std::vector<Vector3>& points, float width, const std::string& markings) {
  Builder b("Strip");
  width = Positive(width, 6.0f);
  std::vector<Vector3> pts = points;
  if (pts.size() < 2) pts = {Vector3(0, 0, 0), Vector3(0, 0, 10)};
  const float hw = width * 0.5f;
  const Ribbon line(pts, hw);
  b.Grid(static_cast<int>(line.size()) - 1, 1, [&](int r, int c) {
    const size_t i = static_cast<size_t>(r);
    return SurfacePoint{line.Section(i, c ? hw : -hw), line.Up(i), Vector2(static_cast<float>(c), line.lengthAt(i))};
  });
  const float L = line.length();
  if (markings == "road") {
    b.Submesh(1);
    Dashes(b, line, 1.5f, L - 1.5f, 3.0f, 5.0f, -0.07f, 0.07f);
    Paint(b, line, 0, L, -hw + 0.25f, -hw + 0.4f);
    Paint(b, line, 0, L, hw - 0.4f, hw - 0.25f);
  } else if (markings == "runway") {
    b.Submesh(1);
    const float bars = std::min(40.0f, L * 0.12f);
    Dashes(b, line, bars + 8, L - bars - 8, 12.0f, 8.0f, -0.45f, 0.45f);
    Paint(b, line, 0, L, -hw + 0.4f, -hw + 0.9f);
    Paint(b, line, 0, L, hw - 0.9f, hw - 0.4f);
    const int n = std::max(1, static_cast<int>((width - 3.0f) / 2.4f) / 2);
    for (int k = 0; k < n; ++k) {
      const float x = 1.0f + static_cast<float>(k) * 2.4f;
      for (float sign : {-1.0f, 1.0f}) {
        const float a = sign < 0 ? -x - 1.2f : x, c = sign < 0 ? -x : x + 1.2f;
        Paint(b, line, 4, 4 + bars * 0.6f, a, c);
        Paint(b, line, L - 4 - bars * 0.6f, L - 4, a, c);
      }
    }
  }
  return b.Finish();
}

}  // namespace eng::MeshPrimitives
