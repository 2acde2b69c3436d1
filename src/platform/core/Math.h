// Vectors, quaternions, matrices, colours and scalar helpers in the engine's
// conventions: left-handed (+x right, +y up, +z forward), metres, degrees in
// every interface. Euler angles apply roll (z), then pitch (x), then yaw (y)
// about the world axes: q = yaw(y) * pitch(x) * roll(z).
#pragma once

#include <cmath>
#include <string>

namespace eng {

namespace Mathf {
// Supplies the value types and scalar helpers that carry positions, rotations, colours and
// transforms. Short operations are inline here, and the longer ones have their bodies in Math.cpp.
// The types hold plain floats and no hidden state; the damping functions keep their spring speed
// in a velocity that the caller passes by reference and must hold between frames. Euler angles,
// axes or directions become a Quaternion, which turns vectors directly or enters a Matrix4x4
// through TRS. Products of either type apply the right-hand factor first.
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;
inline constexpr float Infinity = INFINITY;

// NaN fails both comparisons and passes through unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with a above b: for (20, 10, 15) it is -5 / -10 = 0.5. An empty range gives 0 instead
// of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// t wrapped into [0, length).
float Repeat(float t, float length);
// Folds a repeat of twice the length into a triangle wave. With length 3, t = 4 stays 4 in [0, 6)
// and gives 3 - |4 - 3| = 2.
float PingPong(float t, float length);
// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Interpolates angles the shorter way round.
float LerpAngle(float a, float b, float t);
// Returns target itself once it is within maxDelta, so arrival can be tested with ==. A negative
// maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta);
// Steps along the shorter way and does not wrap the result: 350 toward 10 by 5 has a difference of
// 20, so it heads for 370 and gives 355.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Critically damped approach of current toward target; never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
// Replaces target by the equivalent angle nearest to current, then damps as usual. From 350 to 10
// it aims at 370, so results can pass 360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = Infinity);
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// The tolerance is relative, 1e-6 of the larger magnitude, but not below 8e-6, which takes over
// for magnitudes under 8. At 1000 the values may differ by just under 0.001.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
inline float Abs(float v) { return std::fabs(v); }
// If either argument is NaN the comparison fails and b is returned, so argument order matters here
// and in Max.
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  bool operator==(const Vector2& o) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  float sqrMagnitude() const { return x * x + y * y; }
  // Lengths of 1e-5 or less give the zero vector instead of a direction made of noise.
  Vector2 normalized() const;
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  // Compares squares, so a vector within the limit needs no square root and comes back unchanged.
  // (3, 4) limited to 2 has 25 > 4 and becomes (1.2, 1.6).
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  bool operator==(const Vector3& o) const = default;
  // There is no range check: any index other than 0 or 1 reads z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const { return Normalize(*this); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  std::string ToString() const;

  // Gives exactly zero() for lengths of 1e-5 or less, which AngleAxis and LookRotation compare
  // against to detect a missing direction.
  static Vector3 Normalize(const Vector3& v);
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments negates the result. In these axes right x up is forward and up x
  // forward is right, the order LookRotation relies on.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // onNormal need not have unit length, since its squared length is divided out: (3, 4, 0) on (2,
  // 0, 0) gives 6 / 4 = 1.5 times it, or (3, 0, 0). A near-zero onNormal gives zero, so
  // ProjectOnPlane then returns v unchanged.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  // Unsigned angle in degrees between two directions.
  static float Angle(const Vector3& from, const Vector3& to);
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  // Unlike the scalar form it has no speed limit. A step that is not positive leaves both position
  // and velocity alone; passing the target snaps to it and clears velocity.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float deltaTime);
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const Vector4& o) const = default;
};

// Rotation code expects unit length. q and -q are the same rotation, yet == tells them apart;
// Angle treats them as equal.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Euler angles in degrees: q = yaw(y) * pitch(x) * roll(z).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // Rotation whose forward is `forward` and whose up leans toward `up`.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  // Input lengths are ignored. The cross product with 1 + dot as w, once normalised, is the
  // half-angle form: forward to right gives (0, 1, 0, 1), a yaw of 90 degrees.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // This is the conjugate, which equals the inverse only for a unit quaternion.
  static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  // Takes the shorter arc by negating b when the dot product is negative. A t outside [0, 1]
  // continues the turn past either end.
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Blends components and renormalises, so it follows the same arc as Slerp but not at constant
  // speed.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // A near-zero quaternion has no usable rotation and becomes the identity.
  static Quaternion Normalize(const Quaternion& q);

  // Euler angles read back, each in [0, 360); x lies in [0, 90] or [270, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

  // The product a * b turns by b first, then by a, so order matters.
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(const Vector3& v) const;
  bool operator==(const Quaternion& o) const = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color& o) const = default;
  // Scales alpha together with the colour channels, and nothing clamps the result to [0, 1].
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// 4x4 matrix, column-major storage (m[col * 4 + row]) as GL expects; points
// are column vectors: p' = M * p.
struct Matrix4x4 {
  // Starts as the identity, so the builders set only the entries that differ. Elements 12 to 14
  // hold the translation.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  // Scales first, then rotates, then translates. The rotation must be of unit length, or the axes
  // come out distorted.
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  // Left-handed perspective looking down +z, clip-space depth in [-1, 1].
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  // Each pair of bounds must differ, as their difference is a divisor. With near 1 and far 11,
  // depth is 0.2 z - 1.2, so 1 maps to -1 and 11 to +1.
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(const Vector4& v) const;
  Vector3 MultiplyPoint(const Vector3& p) const;      // with perspective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;   // affine only
  Vector3 MultiplyVector(const Vector3& v) const;     // ignores translation
  // Computed in double. A zero or non-finite determinant yields an all-zero matrix, so callers
  // that may pass flattened scales should check for that.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  bool operator==(const Matrix4x4& o) const;
};

}  // namespace eng
