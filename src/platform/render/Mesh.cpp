// Mesh bookkeeping: counts, normals, tangents, bounds and the change counter
// the GPU cache keys on. Kept free of GL so headless runs and the combiner
// use the same class.
#include "platform/render/Mesh.h"

#include <atomic>
#include <utility>

namespace eng {

namespace {

// Starts at 1 so a zeroed cache entry never looks current.
std::atomic<uint64_t> g_nextVersion{1};

uint64_t NextVersion() { return g_nextVersion.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

Mesh::Stamp::Stamp() : value(NextVersion()) {}
Mesh::Stamp::Stamp(const Stamp&) : value(NextVersion()) {}
Mesh::Stamp& Mesh::Stamp::operator=(const Stamp&) {
  value = NextVersion();
  return *this;
}

Mesh::Mesh() = default;

Mesh::Mesh(std::string meshName) : name(std::move(meshName)) {}

void Mesh::MarkChanged() { version_.value = NextVersion(); }

void Mesh::BuildPending() {
  if (!recipe_) return;
  // Taken out first: the recipe fills this mesh in place, by assignment.
  const std::function<void(Mesh&)> recipe = std::exchange(recipe_, nullptr);
  recipe(*this);
  MarkChanged();
}

int Mesh::TriangleCount(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount()) return 0;
  return static_cast<int>(submeshes[static_cast<size_t>(submesh)].size() / 3);
}

int Mesh::TriangleCount() const {
  int total = 0;
  for (const auto& s : submeshes) total += static_cast<int>(s.size() / 3);
  return total;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sum(positions.size(), Vector3::zero());
  for (const auto& indices : submeshes) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
      // Unnormalised cross product: its length is twice the area, which gives
      // the area weighting for free. Clockwise winding makes it point outward.
      const Vector3 face = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
      sum[a] += face;
      sum[b] += face;
      sum[c] += face;
    }
  }
  normals.resize(positions.size());
  for (size_t i = 0; i < sum.size(); ++i) {
    normals[i] = sum[i].sqrMagnitude() > 0.0f ? sum[i].normalized() : Vector3::up();
  }
  MarkChanged();
}

void Mesh::RecalculateTangents() {
  const size_t n = positions.size();
  // Both sums of a vertex side by side: each triangle touches three places.
  struct Sum {
    Vector3 tan, bitan;
  };
  std::vector<Sum> sum(n, Sum{Vector3::zero(), Vector3::zero()});
  if (uv.size() == n) {
    for (const auto& indices : submeshes) {
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        const Vector3 e1 = positions[b] - positions[a];
        const Vector3 e2 = positions[c] - positions[a];
        const Vector2 d1 = uv[b] - uv[a];
        const Vector2 d2 = uv[c] - uv[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        const Vector3 sdir = (e1 * d2.y - e2 * d1.y) * r;
        const Vector3 tdir = (e2 * d1.x - e1 * d2.x) * r;
        for (const uint32_t v : {a, b, c}) {
          sum[v].tan += sdir;
          sum[v].bitan += tdir;
        }
      }
    }
  }
  tangents.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3 nrm = i < normals.size() ? normals[i] : Vector3::up();
    const Vector3& tan = sum[i].tan;
    // Gram-Schmidt against the normal; a vertex without usable uv gets any
    // direction perpendicular to its normal so shaders never see zero.
    Vector3 t = tan - nrm * Vector3::Dot(nrm, tan);
    if (t.sqrMagnitude() < 1e-12f) {
      const Vector3 helper = std::fabs(nrm.x) < 0.9f ? Vector3::right() : Vector3::forward();
      t = Vector3::Cross(helper, nrm);
      if (t.sqrMagnitude() < 1e-12f) t = Vector3::right();
    }
    t = t.normalized();
    const float w = Vector3::Dot(Vector3::Cross(nrm, t), sum[i].bitan) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = Vector4(t.x, t.y, t.z, w);
  }
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds = Bounds{};
  } else {
    bounds = Bounds{positions[0], positions[0]};
    for (const auto& p : positions) bounds.Encapsulate(p);
  }
  MarkChanged();
}

bool Mesh::IsValid(std::string* why) const {
  const size_t n = positions.size();
  auto fail = [&](const std::string& text) {
    if (why) *why = "mesh '" + name + "': " + text;
    return false;
  };
  if (!normals.empty() && normals.size() != n) return fail("normals count differs from positions");
  if (!tangents.empty() && tangents.size() != n) return fail("tangents count differs from positions");
  if (!uv.empty() && uv.size() != n) return fail("uv count differs from positions");
  if (!uv2.empty() && uv2.size() != n) return fail("uv2 count differs from positions");
  if (!colors.empty() && colors.size() != n) return fail("colors count differs from positions");
  for (size_t s = 0; s < submeshes.size(); ++s) {
    if (submeshes[s].size() % 3 != 0) return fail("submesh " + std::to_string(s) + " index count not a multiple of 3");
    for (uint32_t i : submeshes[s]) {
      if (i >= n) return fail("submesh " + std::to_string(s) + " index " + std::to_string(i) + " out of range");
    }
  }
  return true;
}

}  // namespace eng
