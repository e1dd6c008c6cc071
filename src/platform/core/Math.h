// Small value types for positions, rotations and colours, with the operations the game and the engine use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

// Plain value types whose operations hand back new values; the two compound assignments of Vector3
// are the exception that changes its operand. Rotations meet vectors in Quaternion: multiplying
// two quaternions chains rotations, multiplying one by a vector turns the vector, and both build
// on the Vector3 operations or the same component layout. The rotation code counts on unit length,
// which Normalized restores after arithmetic has worn it down. Interpolation with Lerp takes its
// factor as given, so a caller that needs it bounded passes it through Clamp01 first.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Compares components exactly, with no tolerance, so two results reached by different
    // arithmetic can differ in the last bit and count as unequal.
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector2Int {
    int32_t x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // The result has length 1, or is the zero vector when the input is too short to have a usable
    // direction. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    Vector3 Normalized() const {
        const float l = Length();
        return l > 1e-8f ? *this / l : Vector3{};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: swapping the arguments flips the sign. Cross(Right(), Up()) gives Forward().
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t is not clamped: from 0 to 10, a t of 1.5 gives 15.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
};

inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Unit quaternion; Euler angles are in degrees and apply Z, then X, then Y (the common engines' order).
struct Quaternion {
    // w starts at 1 so that a default quaternion is the identity rotation; all zeros would be no
    // rotation at all.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion Euler(Vector3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    // Spherical interpolation the shorter way round, t clamped to [0, 1]; within 1e-5 of the exact slerp, without
    // trigonometry (the animator blends every channel of every bone with it each frame).
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Four at once, out[i] = Slerp(a[i], b[i], t[i]) to the bit, in about a quarter of the time.
    static void Slerp4(const Quaternion a[4], const Quaternion b[4], const float t[4], Quaternion out[4]);
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);  // degrees between two rotations

    Vector3 EulerAngles() const;  // degrees, each in [0, 360)
    // Negating the vector part inverts only a unit quaternion, as there is no division by the
    // squared length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Falls back to the identity near zero length, so the caller still gets a valid rotation.
    Quaternion Normalized() const {
        const float l = std::sqrt(x * x + y * y + z * z + w * w);
        if (l < 1e-8f) return Identity();
        return {x / l, y / l, z / l, w / l};
    }
    // a * b turns by b first and then by a, so the operands cannot be swapped. Transform relies on
    // this when it puts the parent's rotation on the left.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates without building a matrix; needs a unit quaternion. For 90 degrees about Y, q is (0,
    // 0.707, 0) and w 0.707: Forward gives t = (1.414, 0, 0), t * w adds (1, 0, 0), the last cross
    // product adds (0, 0, -1), and the sum is Right.
    Vector3 operator*(Vector3 v) const {
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
};

// RGBA, each channel 0 to 1.
struct Color {
    // The default is opaque white, not zero as with the vectors.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

namespace math {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Lands exactly on the target instead of overshooting: from 0 to 10 in steps of 3 it gives 3, 6,
// 9, 10. A negative maxDelta moves away from the target.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace math

}  // namespace platform
