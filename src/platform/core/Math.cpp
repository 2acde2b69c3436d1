// Out-of-line maths: rotations, interpolation, springs and matrices in the
// engine's left-handed, degree-based conventions. Angle read-back and matrix
// inversion work in double because float input is already noisy near the
// singular cases (gimbal lock, nearly flat matrices) and must not get worse.
#include "platform/core/Math.h"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {

// Below this length a direction is treated as absent; normalising it would
// only amplify noise into an arbitrary unit vector.
constexpr float kTinyLength = 1e-5f;

// Wraps degrees into [0, 360). The float cast can round 359.9999999 up to 360,
// and callers compare against the half-open range, so that case folds to 0.
float WrapDegrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into +0
  return f;
}

// Quaternion of an orthonormal basis given as the images of +x, +y, +z.
// Branches on the largest diagonal term so the square root never sees a
// value near zero (a plain trace formula loses all precision at 180 degrees).
Quaternion FromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
  const float m00 = xAxis.x, m10 = xAxis.y, m20 = xAxis.z;
  const float m01 = yAxis.x, m11 = yAxis.y, m21 = yAxis.z;
  const float m02 = zAxis.x, m12 = zAxis.y, m22 = zAxis.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

// ---------------------------------------------------------------- Mathf

namespace Mathf {

float Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on either end; both are the same point on the
  // circle, and the contract is the half-open range.
  if (r < 0.0f) r = 0.0f;
  if (r >= length) r = 0.0f;
  return r;
}

float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  // A paused frame must leave the spring as it was; the overshoot guard below
  // would otherwise divide by the zero step.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Padé-style fit of exp(-x), cheap and stable for any step size.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Large steps can carry the fit past the target; stop on it instead.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace Mathf

// ---------------------------------------------------------------- Vectors

Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  return mag > kTinyLength ? *this / mag : Vector2{};
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

std::string Vector3::ToString() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
  return buf;
}

Vector3 Vector3::Normalize(const Vector3& v) {
  const float mag = v.magnitude();
  return mag > kTinyLength ? v / mag : Vector3::zero();
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = Dot(onNormal, onNormal);
  if (sqr < Mathf::Epsilon * Mathf::Epsilon) return zero();
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  // atan2 of sine and cosine parts stays accurate at small angles, where acos
  // of a dot product near 1 loses most of its digits, and gives 0 for zero
  // vectors without a division.
  const float s = Cross(from, to).magnitude();
  const float c = Dot(from, to);
  return std::atan2(s, c) * Mathf::Rad2Deg;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 delta = target - current;
  const float dist = delta.magnitude();
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + delta * (maxDelta / dist);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 change = current - target;
  const Vector3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  // Past the target means the step to it and the step beyond point the same way.
  if (Dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = zero();
  }
  return output;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

// ---------------------------------------------------------------- Quaternion

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = Vector3::Normalize(axis);
  if (n == Vector3::zero()) return identity();
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// AngleAxis about a unit axis given by its 0/1 components: the same sums,
// without normalising an axis that is already exact, and without the sine
// and cosine of a zero angle (whose sine is the angle, signed zero kept).
// Euler() is mostly asked with one or two zero angles.
static Quaternion AxisTurn(float degrees, float ax, float ay, float az) {
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = half == 0.0f ? half : std::sin(half);
  const float c = half == 0.0f ? 1.0f : std::cos(half);
  return {ax * s, ay * s, az * s, c};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  return AxisTurn(y, 0, 1, 0) * AxisTurn(x, 1, 0, 0) * AxisTurn(z, 0, 0, 1);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Vector3::Normalize(from);
  const Vector3 b = Vector3::Normalize(to);
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  const float d = Vector3::Dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: any axis at right angles works; prefer turning
    // about up so that forward-to-back is an about-face, not a somersault.
    Vector3 axis = Vector3::Cross(a, Vector3::right());
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up());
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = Vector3::Normalize(forward);
  if (z == Vector3::zero()) return identity();
  const Vector3 right = Vector3::Cross(Vector3::Normalize(up), z);
  if (right.sqrMagnitude() < 1e-8f) {
    // No usable up (absent or along forward): take the smallest turn from the
    // resting pose, so looking straight up is a plain pitch and never NaN.
    return FromToRotation(Vector3::forward(), z);
  }
  const Vector3 x = right.normalized();
  return FromBasis(x, Vector3::Cross(z, x), z);
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion end = b;
  float c = Dot(a, b);
  if (c < 0.0f) {  // q and -q are the same rotation; take the shorter arc
    end = {-b.x, -b.y, -b.z, -b.w};
    c = -c;
  }
  float wa, wb;
  if (c > 0.9995f) {
    // Nearly equal: sin(theta) is too small to divide by; a normalised
    // linear blend is indistinguishable here.
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb, a.w * wa + end.w * wb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t, v = t * sign;
  return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Arriving hands back `to` itself, so callers can test for arrival exactly.
  if (angle == 0.0f || maxDegrees >= angle) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // Angle of the relative rotation a^-1 * b; atan2 is scale-free (so slightly
  // unnormalised inputs are fine) and precise at small angles.
  const Quaternion r = Inverse(a) * b;
  const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(v, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float mag = std::sqrt(Dot(q, q));
  if (mag < Mathf::Epsilon) return identity();
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

Vector3 Quaternion::eulerAngles() const {
  double qx = x, qy = y, qz = z, qw = w;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n < 1e-12) return Vector3::zero();
  qx /= n; qy /= n; qz /= n; qw /= n;
  // Entries of R = Ry * Rx * Rz. R[1][2] = -sin(pitch), (R[1][0], R[1][1]) =
  // cos(pitch) * (sin roll, cos roll), so the pitch comes from atan2 against
  // that length: the same as asin(-R[1][2]) but without asin's blow-up near
  // +-90 degrees, and the length doubles as the gimbal test.
  const double r12 = 2.0 * (qy * qz - qw * qx);
  const double r10 = 2.0 * (qx * qy + qw * qz);
  const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double cosPitch = std::hypot(r10, r11);
  const double pitch = std::atan2(-r12, cosPitch);
  double yaw, roll;
  if (cosPitch < 1e-6) {
    // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw.
    const double r20 = 2.0 * (qx * qz - qw * qy);
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    yaw = std::atan2(-r20, r00);
    roll = 0.0;
  } else {
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  }
  constexpr double toDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(pitch * toDeg), WrapDegrees(yaw * toDeg), WrapDegrees(roll * toDeg)};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
  // q v q^-1 expanded for a unit q: v + 2w (u x v) + 2 u x (u x v).
  const Vector3 u{x, y, z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

// ---------------------------------------------------------------- Matrix4x4

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  // Written out rather than multiplied: columns are the rotated axes scaled,
  // which is T * R * S without two full matrix products.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  r.at(0, 0) = (1.0f - 2.0f * (yy + zz)) * s.x;
  r.at(1, 0) = 2.0f * (xy + wz) * s.x;
  r.at(2, 0) = 2.0f * (xz - wy) * s.x;
  r.at(0, 1) = 2.0f * (xy - wz) * s.y;
  r.at(1, 1) = (1.0f - 2.0f * (xx + zz)) * s.y;
  r.at(2, 1) = 2.0f * (yz + wx) * s.y;
  r.at(0, 2) = 2.0f * (xz + wy) * s.z;
  r.at(1, 2) = 2.0f * (yz - wx) * s.z;
  r.at(2, 2) = (1.0f - 2.0f * (xx + yy)) * s.z;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r;
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // View space already looks down +z, so w = +z and depth needs no flip:
  // z = near gives -1 and z = far gives +1 after the divide.
  r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
  r.at(2, 3) = -2.0f * farZ * nearZ / (farZ - nearZ);
  r.at(3, 2) = 1.0f;
  r.at(3, 3) = 0.0f;
  return r;
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
  Matrix4x4 r;
  r.at(0, 0) = 2.0f / (right - left);
  r.at(1, 1) = 2.0f / (top - bottom);
  r.at(2, 2) = 2.0f / (farZ - nearZ);
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
      r.at(row, col) = sum;
    }
  }
  return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
  // A point on the camera plane has no projection; hand back the raw
  // coordinates rather than infinities that would poison later sums.
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion over 2x2 minors of the top and bottom row pairs.
  // A singular matrix gives all zeros, a value no caller can mistake for a
  // real inverse.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  auto e = [&](int row, int col) { return a[col * 4 + row]; };
  const double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  const double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  const double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  const double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  const double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  const double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  const double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  const double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  const double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  const double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  const double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  const double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  Matrix4x4 r;
  if (det == 0.0 || !std::isfinite(det)) {
    for (float& v : r.m) v = 0.0f;
    return r;
  }
  const double k = 1.0 / det;
  auto put = [&](int row, int col, double v) { r.at(row, col) = static_cast<float>(v * k); };
  put(0, 0, e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3);
  put(0, 1, -e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3);
  put(0, 2, e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3);
  put(0, 3, -e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3);
  put(1, 0, -e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1);
  put(1, 1, e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1);
  put(1, 2, -e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1);
  put(1, 3, e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1);
  put(2, 0, e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0);
  put(2, 1, -e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0);
  put(2, 2, e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0);
  put(2, 3, -e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0);
  put(3, 0, -e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0);
  put(3, 1, e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0);
  put(3, 2, -e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0);
  put(3, 3, e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0);
  return r;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.at(row, col) = at(col, row);
  return r;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != o.m[i]) return false;
  return true;
}

}  // namespace eng
