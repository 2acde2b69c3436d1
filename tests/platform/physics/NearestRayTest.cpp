// A nearest-hit ray tests the objects on its way nearest box first and
// walks a heightfield only as far as its first hit. Its answer must still
// be the one a ray collecting every hit gives first: the same collider at
// the same distance to the bit, and on a tie the same winner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace eng {
namespace {

std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Small deterministic generator, so a failing ray can be replayed.
struct Lcg {
  std::uint32_t s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
  float In(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Rolling land 400 m across with props on it: static boxes, spheres and
// capsules on two layers, a body of two boxes, and two boxes on one spot
// (every ray through them ties).
struct Land {
  Engine e;

  Land() {
    Log::SetEcho(false);
    GameObject& land = e.CreateObject("Land");
    land.transform().SetPosition({-200, 0, -200});
    auto& t = land.AddComponent<TerrainCollider>();
    t.width = t.depth = 400;
    t.columns = t.rows = 81;
    for (int z = 0; z < t.rows; ++z)
      for (int x = 0; x < t.columns; ++x)
        t.heights.push_back(6.0f * std::sin(0.21f * static_cast<float>(x)) * std::cos(0.17f * static_cast<float>(z)) +
                            0.15f * static_cast<float>(x));
    Lcg r{7};
    for (int i = 0; i < 60; ++i) {
      GameObject& go = e.CreateObject("Prop" + std::to_string(i));
      go.transform().SetPosition({r.In(-180, 180), r.In(0, 20), r.In(-180, 180)});
      go.transform().SetRotation(Quaternion::Euler(r.In(0, 90), r.In(0, 360), 0));
      go.SetLayer(i % 3 == 0 ? 4 : 0);
      switch (i % 3) {
        case 0: go.AddComponent<BoxCollider>().size = {r.In(1, 8), r.In(1, 8), r.In(1, 8)}; break;
        case 1: go.AddComponent<SphereCollider>().radius = r.In(0.5f, 4); break;
        default: {
          auto& c = go.AddComponent<CapsuleCollider>();
          c.radius = r.In(0.3f, 1.5f);
          c.height = r.In(3, 9);
          break;
        }
      }
    }
    GameObject& car = e.CreateObject("Body");
    car.transform().SetPosition({10, 30, 10});
    car.AddComponent<BoxCollider>().size = {4, 1, 2};
    GameObject& cab = e.CreateObject("Cab");
    cab.transform().SetParent(&car.transform(), false);
    cab.transform().SetLocalPosition({0, 1, 0});
    cab.AddComponent<BoxCollider>().size = {2, 1, 2};
    auto& rb = car.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.isKinematic = true;
    for (const char* name : {"TwinA", "TwinB"}) {
      GameObject& g = e.CreateObject(name);
      g.transform().SetPosition({-40, 25, 40});
      g.AddComponent<BoxCollider>().size = {3, 3, 3};
    }
    e.Step(Engine::fixedDeltaTime);
  }
};

// The nearest hit against the first of all hits, ray by ray.
void ExpectSameAsAllHits(const Vector3& origin, const Vector3& dir, float length, int mask, const std::string& what) {
  RaycastHit hit;
  const bool got = Physics::Raycast(origin, dir, hit, length, mask);
  const std::vector<RaycastHit> all = Physics::RaycastAll(origin, dir, length, mask);
  ASSERT_EQ(got, !all.empty()) << what;
  if (!got) return;
  const RaycastHit& first = all.front();
  EXPECT_EQ(hit.collider, first.collider) << what;
  EXPECT_EQ(Bits(hit.distance), Bits(first.distance)) << what << " " << hit.distance << " vs " << first.distance;
  EXPECT_TRUE(hit.normal == first.normal && hit.point == first.point) << what;
}

TEST(NearestRayTest, AgreesWithAllHitsOnEveryKindOfRay) {
  Land land;
  Lcg r{12345};
  struct Kind {
    const char* name;
    float minLength, maxLength;
    float minDown, maxDown;  // downward slope of the direction
  } kinds[] = {
      {"aim across the land", 300, 1000, 0.0f, 0.12f},  // hits far along, past the first stretches
      {"grazing", 800, 1000, -0.02f, 0.03f},           // runs along the surface, often misses
      {"camera line", 2, 30, -0.5f, 0.5f},
      {"probe down", 5, 60, 0.9f, 1.0f},
  };
  for (const Kind& k : kinds) {
    for (int i = 0; i < 150; ++i) {
      const Vector3 origin(r.In(-190, 190), r.In(2, 40), r.In(-190, 190));
      const float yaw = r.In(0, 6.2831853f);
      const Vector3 dir = Vector3(std::cos(yaw), -r.In(k.minDown, k.maxDown), std::sin(yaw)).normalized();
      const float length = r.In(k.minLength, k.maxLength);
      const int mask = i % 4 == 0 ? ~(1 << 4) : Physics::AllLayers;
      ExpectSameAsAllHits(origin, dir, length, mask, std::string(k.name) + " #" + std::to_string(i));
    }
  }
}

// Two bodies with a box each on the very same spot, so a ray down onto them
// hits both at the same distance; one body also carries a box high off to
// the side, so the ray enters its bounds first. The winner of the tie must
// not depend on which bounds the ray met first.
TEST(NearestRayTest, TieGoesToTheSameColliderAsAllHits) {
  for (const bool tallFirst : {true, false}) {
    SCOPED_TRACE(tallFirst ? "tall body made first" : "tall body made second");
    Log::SetEcho(false);
    Engine e;
    auto makeBody = [&](const std::string& name, bool tall) {
      GameObject& go = e.CreateObject(name);
      go.transform().SetPosition({4, 10, 4});
      go.AddComponent<BoxCollider>().size = {2, 2, 2};
      if (tall) {
        GameObject& mast = e.CreateObject(name + "Mast");
        mast.transform().SetParent(&go.transform(), false);
        mast.transform().SetLocalPosition({8, 16, 0});
        mast.AddComponent<BoxCollider>().size = {2, 2, 2};
      }
      auto& rb = go.AddComponent<Rigidbody>();
      rb.isKinematic = true;
    };
    makeBody("First", tallFirst);
    makeBody("Second", !tallFirst);
    e.Step(Engine::fixedDeltaTime);
    const auto all = Physics::RaycastAll({4, 60, 4}, {0, -1, 0}, 100.0f);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(Bits(all[0].distance), Bits(all[1].distance));  // a true tie
    ExpectSameAsAllHits({4, 60, 4}, {0, -1, 0}, 100.0f, Physics::AllLayers, "tie");
  }
}

// A box sunk into flat land so its top lies in the land's surface, and one
// standing on it: rays down onto them meet the land and the box at (nearly
// or exactly) one distance, and the land is walked after the boxes. Whichever
// wins must be the first of all hits.
TEST(NearestRayTest, LandAndBoxAtOneHeightAgreeWithAllHits) {
  Log::SetEcho(false);
  Engine e;
  GameObject& land = e.CreateObject("Flat");
  land.transform().SetPosition({-50, 0, -50});
  auto& t = land.AddComponent<TerrainCollider>();
  t.width = t.depth = 100;
  t.columns = t.rows = 21;
  t.heights.assign(21 * 21, 0.0f);
  GameObject& sunk = e.CreateObject("Sunk");
  sunk.transform().SetPosition({3, -1, 3});
  sunk.AddComponent<BoxCollider>().size = {4, 2, 4};
  GameObject& standing = e.CreateObject("Standing");
  standing.transform().SetPosition({-6, 1, -6});
  standing.AddComponent<BoxCollider>().size = {2, 2, 2};
  e.Step(Engine::fixedDeltaTime);
  for (const Vector3& at : {Vector3(3, 30, 3), Vector3(4.5f, 30, 1.5f), Vector3(-6, 30, -6), Vector3(20, 30, 20)})
    ExpectSameAsAllHits(at, {0, -1, 0}, 100.0f, Physics::AllLayers, at.ToString());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-6, 30, -6}, {0, -1, 0}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Standing");
  ASSERT_TRUE(Physics::Raycast({20, 30, 20}, {0, -1, 0}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Flat");
}

TEST(NearestRayTest, BodiesAndFarHitsOnTheLand) {
  Land land;
  RaycastHit hit;
  // The body's cab, above its base, is the nearest from above.
  ASSERT_TRUE(Physics::Raycast({10, 60, 10}, {0, -1, 0}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Cab");
  EXPECT_NEAR(hit.distance, 60.0f - 31.5f, 1e-3f);
  // Far along a long ray, past the first stretches of the land walk.
  const Vector3 far = Vector3(1, -0.08f, 0).normalized();
  ASSERT_TRUE(Physics::Raycast({-199, 40, 0}, far, hit, 1000.0f));
  EXPECT_GT(hit.distance, 100.0f);
  ExpectSameAsAllHits({-199, 40, 0}, far, 1000.0f, Physics::AllLayers, "far hit");
}

}  // namespace
}  // namespace eng
