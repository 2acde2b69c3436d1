// Checks the maths layer against values worked out by hand in the engine's
// left-handed, degree-based conventions. Rotations are compared as rotations
// (angle between them) wherever several angle triples describe the same one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {
namespace {

// Runs tables of small inputs through quaternions, angle helpers, damping, vectors and matrices,
// and compares the results with expected values or with rules such as "inverse undoes". Near and
// NearMatrix compare part by part within an absolute tolerance, by default the one set here, and
// Mod360 folds angles before they are compared. Exact equality is used where a result should be
// the input, the target or zero itself. The tests share no state, so they can run in any order.
constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = kTol) {
  // The bound holds for each component alone, not for the length of the difference. A NaN fails
  // the comparison and so ends up as a failure.
  if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
      std::fabs(actual.z - expected.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.x << ", " << actual.y << ", " << actual.z << " want "
                                       << expected.x << ", " << expected.y << ", " << expected.z;
}

::testing::AssertionResult NearMatrix(const Matrix4x4& actual, const Matrix4x4& expected, float tol) {
  for (int i = 0; i < 16; ++i) {
    // Written as "not within" because any comparison with NaN is false; a plain "greater than"
    // would let NaN pass.
    if (!(std::fabs(actual.m[i] - expected.m[i]) <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": got " << actual.m[i] << " want " << expected.m[i];
  }
  return ::testing::AssertionSuccess();
}

// fmod keeps the sign of its input, so 360 is added and the remainder taken again: -10 stays -10,
// becomes 350 and remains 350, while 370 goes to 10, 370 and back to 10.
float Mod360(float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); }

// ---------------------------------------------------------------- rotations

struct RotationCase {
  // Shown when a row fails, since the quaternion itself says little to a reader.
  const char* name;
  Quaternion q;
  Vector3 in;
  Vector3 out;
};

TEST(QuaternionRotation, TurnsAxesAsWorkedOutByHand) {
  // Sine and cosine of 45 degrees, about 0.7071: both parts of a unit vector half way between two
  // axes.
  const float h = std::sqrt(0.5f);
  const RotationCase cases[] = {
      {"yaw 90 turns forward to right", Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
      {"yaw 90 turns right to back", Quaternion::AngleAxis(90, Vector3::up()), Vector3::right(), Vector3::back()},
      {"pitch 90 tips forward down", Quaternion::AngleAxis(90, Vector3::right()), Vector3::forward(), Vector3::down()},
      {"pitch -90 tips forward up", Quaternion::Euler(-90, 0, 0), Vector3::forward(), Vector3::up()},
      // q = (0, 0, s, c): v + 2c(u x v) + 2u x (u x v) = (0,1,0) + (-1,0,0) + (0,-1,0).
      {"roll 90 turns up to left", Quaternion::AngleAxis(90, Vector3::forward()), Vector3::up(), Vector3::left()},
      {"roll 90 turns right to up", Quaternion::Euler(0, 0, 90), Vector3::right(), Vector3::up()},
      {"Euler yaw alone", Quaternion::Euler(0, 90, 0), Vector3::forward(), Vector3::right()},
      {"Euler yaw 45", Quaternion::Euler(0, 45, 0), Vector3::forward(), Vector3(h, 0, h)},
      {"axis is normalised", Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Vector3::forward(), Vector3::right()},
      // Pitch before yaw: right stays right under pitch, then yaw sends it back.
      // The opposite order would end at up.
      {"pitch applied before yaw", Quaternion::Euler(90, 90, 0), Vector3::right(), Vector3::back()},
      // Roll before yaw: up rolls to left, then yaw turns left to forward.
      // The opposite order would end at left.
      {"roll applied before yaw", Quaternion::Euler(0, 90, 90), Vector3::up(), Vector3::forward()},
      // Roll before pitch: right rolls to up, then pitch tips up to forward.
      {"roll applied before pitch", Quaternion::Euler(90, 0, 90), Vector3::right(), Vector3::forward()},
      {"zero axis is no rotation", Quaternion::AngleAxis(90, Vector3::zero()), Vector3(1, 2, 3), Vector3(1, 2, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector is turned by the quaternion on its left.
    EXPECT_TRUE(Near(c.q * c.in, c.out));
  }
}

TEST(QuaternionRotation, ProductAppliesRightFactorFirstAndInverseUndoes) {
  const Quaternion a = Quaternion::Euler(20, 40, 60);
  const Quaternion b = Quaternion::Euler(-35, 110, 5);
  const Vector3 v(0.3f, -1.2f, 2.0f);
  // In a product the right factor acts first, so a * b turns by b and then by a.
  EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
  EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v));
  // A rotation must keep lengths; a quaternion that is not of unit length would be caught here.
  EXPECT_NEAR((a * v).magnitude(), v.magnitude(), kTol);
}

// Euler is the product of its three axis turns to the bit, signed zeros and
// NaN included: game results and recorded traces depend on its exact sums.
TEST(QuaternionEuler, IsTheProductOfItsAxisTurnsToTheBit) {
  const float nan = std::nanf("");
  // Includes each zero with a minus sign, a NaN and angles of a full turn or more, where a
  // shortcut for zero angles or a reordered sum could differ in the last bit.
  const std::vector<Vector3> angles = {{0, 0, 0},       {-0.0f, 0, 0},   {0, -0.0f, 0}, {0, 0, -0.0f},
                                       {0, 37.5f, 0},   {-12, 0, 0},     {0, 0, 250},   {1e-30f, -1e-30f, 0},
                                       {90, 180, -270}, {20, 40, 60},    {nan, 0, 0},   {0, 720, 0}};
  // Compares the stored pattern because == takes 0 and -0 as equal and a NaN as different from
  // itself.
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  for (const Vector3& a : angles) {
    const Quaternion got = Quaternion::Euler(a.x, a.y, a.z);
    // Read from the right: roll about forward, then pitch about right, then yaw about up.
    // Regrouping the factors could change the rounding.
    const Quaternion want = Quaternion::AngleAxis(a.y, Vector3::up()) * Quaternion::AngleAxis(a.x, Vector3::right()) *
                            Quaternion::AngleAxis(a.z, Vector3::forward());
    EXPECT_EQ(bits(got.x), bits(want.x)) << a.ToString();
    EXPECT_EQ(bits(got.y), bits(want.y)) << a.ToString();
    EXPECT_EQ(bits(got.z), bits(want.z)) << a.ToString();
    EXPECT_EQ(bits(got.w), bits(want.w)) << a.ToString();
  }
}

TEST(QuaternionEuler, PitchMinusTenReadsBackAs350) {
  const Vector3 e = Quaternion::Euler(-10, 0, 0).eulerAngles();
  EXPECT_NEAR(e.x, 350.0f, 1e-3f);
  // Zero may read back as a hair under 360. Adding 0.001 before folding brings both forms close to
  // 0.001, so 359.9999 becomes 0.0009 and passes.
  EXPECT_NEAR(Mod360(e.y + 1e-3f), 0.0f, 2e-3f);
  EXPECT_NEAR(Mod360(e.z + 1e-3f), 0.0f, 2e-3f);
}

TEST(QuaternionEuler, ReadsBackKnownTriples) {
  struct Case {
    Vector3 in, out;
  };
  // Angles come back within one turn, so -10 reads 350 and 370 reads 10. A pitch past vertical
  // returns as the equal triple whose pitch is within 90 degrees of level.
  const Case cases[] = {
      {{30, 45, 60}, {30, 45, 60}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      // Past vertical: Rx(100) equals Ry(180) Rx(80) Rz(180).
      {{100, 0, 0}, {80, 180, 180}},
      {{-60, 200, -170}, {300, 200, 190}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Vector3(c.in).ToString());
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    // Compare on the circle so 359.9999 and 0 count as equal.
    EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.out.x), 0.0f, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.out.y), 0.0f, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.out.z), 0.0f, 1e-2f);
  }
}

TEST(QuaternionEuler, ReadBackStaysInRangeAndRebuildsTheSameRotation) {
  // Pitches at or right beside vertical, where yaw and roll merge into one turn, and tiny negative
  // angles that could round up to 360.
  std::vector<Vector3> angles = {
      {90, 30, 20},  {-90, 10, 50},  {89.999f, 70, -40}, {-89.99f, -15, 100}, {270, 0, 0},
      {-1e-4f, -1e-4f, -1e-4f},      {1e-6f, 359.99999f, -1e-6f},               {180, 180, 180},
  };
  // The grid adds 9 x 10 x 7 = 630 triples, among them many with a pitch of exactly 90 or -90.
  for (float x = -180; x <= 180; x += 45)
    for (float y = -360; y <= 360; y += 75)
      for (float z = -180; z <= 180; z += 60) angles.push_back({x, y, z});
  for (const auto& in : angles) {
    SCOPED_TRACE(in.ToString());
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.eulerAngles();
    ASSERT_TRUE(e.isFinite());
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper end is excluded: a tiny negative angle plus 360 rounds to 360 in a float and has
      // to be wrapped to 0.
      EXPECT_LT(e[i], 360.0f);
    }
    // Two triples describe each rotation; the one read back is the one with pitch from 0 to 90 or
    // from 270 up.
    EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
    // Compares rotations and not angles, because at vertical pitch different yaw and roll pairs
    // give the same turn.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), q), 0.05f);
  }
}

TEST(QuaternionLookRotation, ForwardFollowsEachAxis) {
  const Vector3 axes[] = {Vector3::right(), Vector3::left(), Vector3::up(),
                          Vector3::down(),  Vector3::forward(), Vector3::back()};
  for (const auto& axis : axes) {
    SCOPED_TRACE(axis.ToString());
    // The direction is three units long, so the result must not depend on its length.
    const Quaternion q = Quaternion::LookRotation(axis * 3.0f);
    ASSERT_TRUE(q.isFinite());
    EXPECT_TRUE(Near(q * Vector3::forward(), axis));
    const Vector3 up = q * Vector3::up();
    EXPECT_NEAR(up.magnitude(), 1.0f, kTol);
    EXPECT_NEAR(Vector3::Dot(up, axis), 0.0f, kTol);
    // For level directions the default up can be kept exactly. Looking straight up or down it
    // cannot, and any perpendicular up will do.
    if (axis.y == 0.0f) {
      EXPECT_TRUE(Near(up, Vector3::up()));
    }
  }
}

TEST(QuaternionLookRotation, UpLeansTowardRequestedUp) {
  const float h = std::sqrt(0.5f);
  // The requested up leans 0.5 along the view direction. Taking that part away leaves (1,1,0),
  // which has unit form (h,h,0).
  const Quaternion q = Quaternion::LookRotation(Vector3::forward(), Vector3(1, 1, 0.5f));
  EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::forward()));
  // The part of the requested up across the forward axis.
  EXPECT_TRUE(Near(q * Vector3::up(), Vector3(h, h, 0)));
  EXPECT_TRUE(Near(q * Vector3::right(), Vector3(h, -h, 0)));

  const Vector3 dir = Vector3(1, -2, 3).normalized();
  const Quaternion r = Quaternion::LookRotation(dir);
  EXPECT_TRUE(Near(r * Vector3::forward(), dir));
  EXPECT_NEAR((r * Vector3::right()).y, 0.0f, kTol);  // no roll
  // A level right axis would also fit a view turned upside down; this rules that out.
  EXPECT_GT((r * Vector3::up()).y, 0.0f);
}

TEST(QuaternionLookRotation, DegenerateInputsGiveFiniteRotations) {
  // No direction at all gives exactly the identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  struct Case {
    Vector3 forward, up;
  };
  // Forward along or against the requested up, and an up of zero, leave no sideways axis to
  // compute from, so a plain cross product would end in a division by zero.
  const Case cases[] = {{{0, 1, 0}, {0, 1, 0}}, {{0, -2, 0}, {0, 1, 0}}, {{1, 0, 0}, {-3, 0, 0}},
                        {{0, 0, 1}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forward.ToString() + " up " + c.up.ToString());
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    ASSERT_TRUE(q.isFinite());
    // Up is left unchecked, since these inputs do not settle it.
    EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized()));
  }
}

TEST(QuaternionFromTo, CarriesFromOntoTo) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite pairs have no single turning axis, so a perpendicular one must be chosen. The last
  // pair differs in length alone and should give no turn.
  const Case cases[] = {{{0, 0, 1}, {1, 0, 0}},  {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
                        {{0, 1, 0}, {0, -1, 0}}, {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 2}, {0, 0, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToString() + " -> " + c.to.ToString());
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    ASSERT_TRUE(q.isFinite());
    // Both sides are normalised because a rotation cannot change a length.
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()));
    // The turn must be no larger than the angle between the two vectors; an added twist about the
    // target would make it larger.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 1e-2f);
  }
}

TEST(QuaternionInterpolation, SlerpTakesShorterArcAndClamps) {
  const float h = std::sqrt(0.5f);
  const Quaternion id = Quaternion::identity();
  // 270 about up is the same turn as -90; half way the short way is -45.
  const Quaternion b = Quaternion::AngleAxis(270, Vector3::up());
  EXPECT_TRUE(Near(Quaternion::Slerp(id, b, 0.5f) * Vector3::forward(), Vector3(-h, 0, h)));
  // At the half-way point the normalised linear blend and the spherical one agree, so both share
  // the same expected value.
  EXPECT_TRUE(Near(Quaternion::Lerp(id, b, 0.5f) * Vector3::forward(), Vector3(-h, 0, h)));

  const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
  // A third of 90 degrees is 30.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(id, yaw90, 1.0f / 3.0f), Quaternion::Euler(0, 30, 0)), 0.0f, 1e-2f);
  // Factors outside 0 to 1 are held to the ends: 2 gives the target and -1 the start.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(id, yaw90, 2.0f), yaw90), 0.0f, 1e-2f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(id, yaw90, -1.0f), id), 0.0f, 1e-2f);
  // Without the clamp a factor of 2 carries on along the same arc, from 90 to 180 degrees.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::SlerpUnclamped(id, yaw90, 2.0f), Quaternion::Euler(0, 180, 0)), 0.0f,
              1e-2f);

  const Quaternion l = Quaternion::Lerp(id, Quaternion::Euler(10, 170, -40), 0.37f);
  // A straight blend of two unit quaternions is shorter than 1, so this shows that the result was
  // normalised.
  EXPECT_NEAR(std::sqrt(Quaternion::Dot(l, l)), 1.0f, 1e-5f);
  // Nearly equal rotations go through the linear branch; must stay finite.
  EXPECT_TRUE(Quaternion::Slerp(id, Quaternion::Euler(0, 1e-3f, 0), 0.5f).isFinite());
}

TEST(QuaternionInterpolation, RotateTowardsStepsByAtMostTheLimit) {
  const Quaternion id = Quaternion::identity();
  const Quaternion target = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(id, target), 90.0f, 1e-3f);
  // 30 of the 90 degrees are covered, which leaves 60.
  const Quaternion step = Quaternion::RotateTowards(id, target, 30);
  EXPECT_NEAR(Quaternion::Angle(id, step), 30.0f, 1e-2f);
  EXPECT_NEAR(Quaternion::Angle(step, target), 60.0f, 1e-2f);
  // A limit beyond the remaining angle returns the target itself, so exact equality is right here.
  EXPECT_EQ(Quaternion::RotateTowards(id, target, 1000), target);
  // Angle treats q and -q as one rotation.
  const Quaternion neg{-target.x, -target.y, -target.z, -target.w};
  EXPECT_NEAR(Quaternion::Angle(target, neg), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- scalars

TEST(MathfAngles, DeltaRepeatLerpAndMoveTowards) {
  // Used for both tables below: the start and end angles for DeltaAngle, then the value and length
  // for Repeat.
  struct Case {
    float a, b, want;
  };
  for (const Case& c : std::vector<Case>{{350, 10, 20},
                                          {10, 350, -20},
                                          {0, 180, 180},
                                          {180, 0, 180},  // the half-open end is +180
                                          {0, 540, 180},
                                          {0, -190, 170},
                                          {720, 30, 30}}) {
    // The result lies above -180 and up to +180. From 350 to 10 the raw difference of -340 becomes
    // 20, and from 0 to -190 it becomes 170.
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.want, 1e-3f) << c.a << " -> " << c.b;
  }
  // A negative value wraps upwards, so -7 with length 3 gives -7 + 9 = 2, and a value equal to the
  // length gives 0.
  for (const Case& c : std::vector<Case>{{-1, 3, 2}, {-3, 3, 0}, {-7, 3, 2}, {7, 3, 1}, {-0.5f, 1, 0.5f}, {2.5f, 2.5f, 0}}) {
    EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.want, 1e-5f) << "Repeat(" << c.a << ", " << c.b << ")";
  }
  // A sliver below zero rounds to the length itself; it must wrap to 0.
  const float sliver = Mathf::Repeat(-1e-6f, 360);
  EXPECT_GE(sliver, 0.0f);
  EXPECT_LT(sliver, 360.0f);

  // The short way from 350 to 10 is +20, so half of it reaches 360. The result is not folded by
  // the function, which is why Mod360 is applied here.
  EXPECT_NEAR(Mod360(Mathf::LerpAngle(350, 10, 0.5f)), 0.0f, 1e-3f);
  EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.25f), 5.0f, 1e-3f);
  // The factor 3 is held to 1, giving 370, which folds to 10.
  EXPECT_NEAR(Mod360(Mathf::LerpAngle(350, 10, 3.0f)), 10.0f, 1e-3f);
  // The value climbs to 2 and comes back: 3 is one past the top, so 1, and 5 is one into the next
  // climb, also 1.
  EXPECT_NEAR(Mathf::PingPong(3, 2), 1.0f, 1e-5f);
  EXPECT_NEAR(Mathf::PingPong(5, 2), 1.0f, 1e-5f);
  EXPECT_NEAR(Mathf::MoveTowards(0, 10, 3), 3.0f, 1e-6f);
  EXPECT_NEAR(Mathf::MoveTowards(0, -10, 3), -3.0f, 1e-6f);
  // One unit is left and the step is three, so it stops exactly on the target.
  EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
  // A limit of 50 exceeds the 20 degrees left, so it ends on the target angle.
  EXPECT_NEAR(Mod360(Mathf::MoveTowardsAngle(350, 10, 50)), 10.0f, 1e-4f);
}

struct DampCase {
  const char* name;
  float start, target, velocity, smoothTime, dt;
};

TEST(MathfSmoothDamp, ApproachesWithoutPassingTheTarget) {
  // Covers a step 20 times the smooth time, a start already fast enough to overshoot and a smooth
  // time of zero.
  const DampCase cases[] = {
      {"typical frame", 0, 10, 0, 0.3f, 1.0f / 60},
      {"downward", 5, -3, 0, 0.2f, 1.0f / 30},
      {"step much longer than smooth time", 0, 1, 0, 0.05f, 1.0f},
      {"fast start toward target", 0, 1, 50, 0.5f, 0.1f},
      {"zero smooth time is clamped", 2, 7, 0, 0.0f, 0.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function updates v by reference, so the same variable must be handed to each step or the
    // motion starts from rest again.
    float x = c.start, v = c.velocity;
    // Multiplying by this sign lets the same two checks serve rising and falling cases. For 5 down
    // to -3, a position of 2 gives (2 + 3) * -1 = -5, still short.
    const float dir = c.target > c.start ? 1.0f : -1.0f;
    for (int i = 0; i < 2000; ++i) {
      const float next = Mathf::SmoothDamp(x, c.target, v, c.smoothTime, c.dt);
      ASSERT_TRUE(std::isfinite(next) && std::isfinite(v));
      ASSERT_LE((next - c.target) * dir, 0.0f) << "passed the target at step " << i;
      // A slip of 1e-6 backwards is allowed for rounding near the target.
      ASSERT_GE((next - x) * dir, -1e-6f) << "moved away at step " << i;
      x = next;
    }
    EXPECT_NEAR(x, c.target, 1e-3f);
  }
}

TEST(MathfSmoothDamp, ZeroStepLeavesStateAlone) {
  float v = 2.5f;
  // Working out a velocity as distance over time would divide by zero here, so position and
  // velocity must both come back unchanged.
  EXPECT_EQ(Mathf::SmoothDamp(3, 8, v, 0.3f, 0.0f), 3.0f);
  EXPECT_EQ(v, 2.5f);
  v = 0;
  EXPECT_EQ(Mathf::SmoothDamp(4, 4, v, 0.3f, 0.0f), 4.0f);  // already there: no 0/0
  EXPECT_EQ(v, 0.0f);
  Vector3 vv(1, 0, 0);
  // The vector form follows the same rule, with its velocity left as it was.
  EXPECT_EQ(Vector3::SmoothDamp({1, 2, 3}, {4, 5, 6}, vv, 0.3f, 0.0f), Vector3(1, 2, 3));
  EXPECT_EQ(vv, Vector3(1, 0, 0));
}

TEST(MathfSmoothDamp, AngleGoesTheShortWayAcrossZero) {
  float a = 350, v = 0;
  for (int i = 0; i < 600; ++i) {
    // The angle is carried on past 360 without folding: from 350 the goal 10 is treated as 370,
    // which gives the range checked below.
    a = Mathf::SmoothDampAngle(a, 10, v, 0.2f, 1.0f / 60);
    ASSERT_GE(a, 350.0f);  // never heads down toward 10 the long way
    ASSERT_LE(a, 370.0f);
  }
  EXPECT_NEAR(Mod360(a + 1e-3f), 10.0f, 1e-2f);
}

TEST(Vector3SmoothDamp, ReachesTargetWithoutPassingIt) {
  const Vector3 start(1, 2, 3), target(-4, 6, 0);
  const Vector3 dir = (target - start).normalized();
  // The largest step is 20 times the smooth time, where a careless formula would shoot past.
  for (float dt : {1.0f / 60, 0.5f, 2.0f}) {
    SCOPED_TRACE(dt);
    Vector3 p = start, v(0, 0, 0);
    for (int i = 0; i < 1000; ++i) {
      p = Vector3::SmoothDamp(p, target, v, 0.1f, dt);
      ASSERT_TRUE(p.isFinite() && v.isFinite());
      // Measured along the line from start to target: negative means still short, and 1e-5 covers
      // rounding.
      ASSERT_LE(Vector3::Dot(p - target, dir), 1e-5f) << "passed the target at step " << i;
    }
    EXPECT_TRUE(Near(p, target, 1e-3f));
  }
}

// ---------------------------------------------------------------- vectors

TEST(Vector3Ops, AngleIsInDegreesAndSafeForZero) {
  struct Case {
    Vector3 a, b;
    float want;
  };
  // A vector of zero length has no direction, and its angle is defined as 0 instead of a NaN.
  const Case cases[] = {
      {Vector3::right(), Vector3::up(), 90},   {Vector3::right(), Vector3::left(), 180},
      {{2, 0, 0}, {5, 5, 0}, 45},              {{1, 0, 0}, {1, 0, 0}, 0},
      {Vector3::zero(), Vector3::up(), 0},     {Vector3::zero(), Vector3::zero(), 0},
      {{1, 0, 0}, {1, 1e-3f, 0}, 0.0572958f},  // small angles keep their digits
  };
  for (const auto& c : cases) {
    // In the last row the angle is 0.001 radians. Its cosine is only about eight float steps below
    // 1, so an arccosine of the dot product would lose digits.
    EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.want, 1e-4f) << c.a.ToString() << " " << c.b.ToString();
  }
}

TEST(Vector3Ops, NormalizeProjectAndFormat) {
  EXPECT_TRUE(Near(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f), 1e-6f));
  // A length this small counts as zero, so the result is the zero vector and not (1,0,0).
  EXPECT_EQ(Vector3::Normalize(Vector3(5e-6f, 0, 0)), Vector3::zero());
  EXPECT_EQ(Vector2(3e-6f, 0).normalized(), Vector2(0, 0));
  EXPECT_NEAR(Vector2(3, 4).normalized().x, 0.6f, 1e-6f);

  // The factor is (3 x 5) / 25 = 0.6, and 0.6 x 5 = 3. The length of the axis cancels out, and the
  // plane version keeps the remaining (2,0,4).
  EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, {0, 5, 0}), {0, 3, 0}));
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane({2, 3, 4}, {0, 5, 0}), {2, 0, 4}));
  // Projecting on nothing gives nothing, with no division by zero.
  EXPECT_EQ(Vector3::Project({2, 3, 4}, Vector3::zero()), Vector3::zero());

  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4}));
  // The step of 4 is longer than the distance of 1, so the end point is returned exactly.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 0, 1}, 4), Vector3(0, 0, 1));
  // A length of 10 is scaled down to 5, while the next vector, of length 3, must come back
  // unaltered.
  EXPECT_NEAR(Vector3::ClampMagnitude({0, 6, 8}, 5).magnitude(), 5.0f, 1e-5f);
  EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 0}, 5), Vector3(0, 3, 0));
  EXPECT_NEAR(Vector2::ClampMagnitude({6, 8}, 5).magnitude(), 5.0f, 1e-5f);
  // Taken component by component, so the result may mix parts of both inputs.
  EXPECT_EQ(Vector3::Min({1, 5, -2}, {3, 2, -1}), Vector3(1, 2, -2));
  EXPECT_EQ(Vector3::Max({1, 5, -2}, {3, 2, -1}), Vector3(3, 5, -1));

  EXPECT_EQ(Vector3(1, -2.5f, 1.0f / 3).ToString(), "(1.00, -2.50, 0.33)");
  // Only the first 15 characters are compared: -0.005 sits at the edge between two roundings, so
  // its printed form is left out.
  EXPECT_EQ(Vector3(1234.567f, 0, -0.005f).ToString().substr(0, 15), "(1234.57, 0.00,");
}

// ---------------------------------------------------------------- matrices

TEST(Matrix, LayoutIsColumnMajorAndTrsScalesThenRotatesThenMoves) {
  const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // An element is stored at column * 4 + row, so the move fills 12 to 14 and row 0, column 3 is
  // element 12.
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t.at(0, 3), 1.0f);
  EXPECT_EQ(t.GetPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(t.transpose().at(3, 0), 1.0f);

  const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
  const Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, yaw90, {2, 1, 1});
  // (1,0,0) scaled to (2,0,0), yawed to (0,0,-2), moved to (10,0,-2).
  EXPECT_TRUE(Near(m.MultiplyPoint3x4({1, 0, 0}), {10, 0, -2}));
  // The bottom row is 0, 0, 0, 1 here, so dividing by w changes nothing and both point functions
  // agree.
  EXPECT_TRUE(Near(m.MultiplyPoint({1, 0, 0}), {10, 0, -2}));
  // A direction is scaled and turned but not moved, so the 10 does not appear.
  EXPECT_TRUE(Near(m.MultiplyVector({1, 0, 0}), {0, 0, -2}));
  // The rightmost factor acts first: scale, then rotate, then move.
  const Matrix4x4 composed =
      Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(yaw90) * Matrix4x4::Scale({2, 1, 1});
  EXPECT_TRUE(NearMatrix(m, composed, 1e-6f));

  const Quaternion q = Quaternion::Euler(25, -70, 140);
  const Matrix4x4 r = Matrix4x4::Rotate(q);
  for (const Vector3& v : {Vector3::right(), Vector3::up(), Vector3(0.2f, -3, 1.5f)}) {
    // The matrix and the quaternion must describe the same turn.
    EXPECT_TRUE(Near(r.MultiplyVector(v), q * v));
  }
}

TEST(Matrix, InverseUndoesTrsAndGeneralMatrices) {
  struct Case {
    Vector3 t;
    Vector3 euler;
    Vector3 s;
  };
  // From plain identity to a mirrored matrix with one axis squeezed to 0.01, where the inverse has
  // to stretch by 100.
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                        {{5, -3, 12}, {30, 45, 60}, {1, 1, 1}},
                        {{-100, 20, 0.5f}, {-80, 200, 10}, {2, 0.5f, 3}},
                        {{1, 2, 3}, {0, 90, 0}, {-1, 1, 0.01f}}};
  const Vector3 p(0.7f, -2.0f, 4.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.ToString() + c.euler.ToString() + c.s.ToString());
    const Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
    const Matrix4x4 inv = m.inverse();
    // Checked from both sides, because a wrong inverse can look right on one of them within the
    // tolerance.
    EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::Identity(), 1e-4f));
    EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::Identity(), 1e-4f));
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
  }
  // No affine shortcut: a projection's inverse must unproject.
  const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.3f, 500);
  const Vector3 world(2, -1, 40);
  // Needs MultiplyPoint, since the projection puts depth into w and the result has to be divided
  // by it.
  EXPECT_TRUE(Near(proj.inverse().MultiplyPoint(proj.MultiplyPoint(world)), world, 1e-2f));
  Matrix4x4 dense;
  // Filled in storage order, so the bottom row is 3, 0, -2, 1 and the matrix cannot be treated as
  // a rotation with a move.
  const float vals[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0, 5, 1, -2, 1, 0, 3, 1};
  for (int i = 0; i < 16; ++i) dense.m[i] = vals[i];
  EXPECT_TRUE(NearMatrix(dense * dense.inverse(), Matrix4x4::Identity(), 1e-5f));

  // Flattening y makes the determinant zero. There is no inverse, and the answer is all zeros
  // instead of infinities.
  const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  for (float v : flat.inverse().m) EXPECT_EQ(v, 0.0f);
}

TEST(Matrix, PerspectiveMapsNearAndFarToClipDepthBounds) {
  const float nearZ = 0.5f, farZ = 200, fov = 60, aspect = 16.0f / 9;
  const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, nearZ, farZ);
  // Forward is positive z, and depth runs from -1 at the near plane to 1 at the far one.
  EXPECT_NEAR(p.MultiplyPoint({0, 0, nearZ}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, farZ}).z, 1.0f, 1e-4f);
  const float mid = p.MultiplyPoint({0, 0, 20}).z;
  EXPECT_GT(mid, -1.0f);
  EXPECT_LT(mid, 1.0f);
  // Edges of the view volume land on the edges of clip space.
  const float z = 10;
  // At depth 10 with a 60 degree view the half height is 10 x tan 30, about 5.77, and the half
  // width is 16/9 of that.
  const float halfH = z * std::tan(fov * Mathf::Deg2Rad / 2);
  EXPECT_TRUE(Near(p.MultiplyPoint({halfH * aspect, halfH, z}), {1, 1, p.MultiplyPoint({0, 0, z}).z}));
  // Left stays left: the projection does not mirror x.
  EXPECT_LT(p.MultiplyPoint({-1, -1, z}).x, 0.0f);
  EXPECT_GT((p * Vector4{0, 0, z, 1}).w, 0.0f);  // in front of the eye

  const Matrix4x4 o = Matrix4x4::Orthographic(-4, 4, -2, 2, 1, 11);
  // The low corner on the near plane goes to all -1 and the opposite corner on the far plane to
  // all 1.
  EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, 1}), {-1, -1, -1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, 11}), {1, 1, 1}));
}

TEST(Matrix, EqualityIsExact) {
  const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 1});
  Matrix4x4 b = a;
  EXPECT_TRUE(a == b);
  // Moves one element by the smallest step a float allows, which a comparison with a tolerance
  // would miss.
  b.m[7] = std::nextafter(b.m[7], 1.0f);
  EXPECT_FALSE(a == b);
  // A matrix made without arguments is the identity, not all zeros.
  EXPECT_TRUE(Matrix4x4::Identity() == Matrix4x4{});
}

}  // namespace
}  // namespace eng
