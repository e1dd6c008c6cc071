// Quaternion helpers that are too long to sit in the header.
#include "platform/core/Math.h"

#include <array>
#include <cstring>

namespace platform {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    // Applied Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(d.y, Vector3::Up()) * AngleAxis(d.x, Vector3::Right()) * AngleAxis(d.z, Vector3::Forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f.Length() < 1e-6f) return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    if (r.Length() < 1e-6f) r = Vector3::Cross(Vector3::Forward(), f).Normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

namespace {

// The weights sin((1-t)θ)/sin θ and sin(tθ)/sin θ of a slerp as a series in cos θ - 1 (D. Eberly, "A Fast and
// Accurate Algorithm for Computing SLERP", 2011). Eight terms with the last one corrected stay within 1e-5 of
// the trigonometric form over every angle.
constexpr int kSlerpTerms = 8;
constexpr float kSlerpCorrection = 1.85298109240830f;

constexpr float SlerpU(int i) {
    return (i == kSlerpTerms ? kSlerpCorrection : 1.0f) / static_cast<float>(i * (2 * i + 1));
}
constexpr float SlerpV(int i) {
    return (i == kSlerpTerms ? kSlerpCorrection : 1.0f) * static_cast<float>(i) / static_cast<float>(2 * i + 1);
}

// sin(tθ)/sin θ for t in [0, 1], with xm1 = cos θ - 1.
inline float SlerpWeight(float t, float xm1) {
    const float tt = t * t;
    float w = 1;
#pragma GCC unroll 8
    for (int i = kSlerpTerms; i >= 1; --i) w = 1 + (SlerpU(i) * tt - SlerpV(i)) * xm1 * w;
    return w * t;
}

}  // namespace

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = math::Clamp01(t);
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {  // the shorter way round
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9995f) {
        // So close that the normalised straight line is as good as the arc.
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    // No acos or sin: the series costs a few dozen multiplications for any angle.
    const float wa = SlerpWeight(1 - t, cosTheta - 1);
    const float wb = SlerpWeight(t, cosTheta - 1);
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

namespace {

// Four lanes of floats and their comparison masks, in the compiler's vector extension: SSE on x86-64, element by
// element where there is no SIMD. Each lane does what the scalar code does, operation for operation.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

inline Lanes Select(Mask m, Lanes yes, Lanes no) {
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(yes) & m) | (reinterpret_cast<Mask>(no) & ~m));
}

// The sign bit flipped where the mask is set: what negation does, exactly.
inline Lanes FlipSign(Lanes v, Mask signs) { return reinterpret_cast<Lanes>(reinterpret_cast<Mask>(v) ^ signs); }

inline Lanes Sqrt(Lanes v) {
#ifdef __SSE__
    return __builtin_ia32_sqrtps(v);
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Four quaternions' x, y, z and w components, each in lanes of their own, and back.
inline void Transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
    const Lanes t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Lanes t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

}  // namespace

void Quaternion::Slerp4(const Quaternion a[4], const Quaternion b[4], const float t[4], Quaternion out[4]) {
    static_assert(sizeof(Quaternion) == sizeof(Lanes));
    Lanes ax = __builtin_bit_cast(Lanes, a[0]), ay = __builtin_bit_cast(Lanes, a[1]),
          az = __builtin_bit_cast(Lanes, a[2]), aw = __builtin_bit_cast(Lanes, a[3]);
    Lanes bx = __builtin_bit_cast(Lanes, b[0]), by = __builtin_bit_cast(Lanes, b[1]),
          bz = __builtin_bit_cast(Lanes, b[2]), bw = __builtin_bit_cast(Lanes, b[3]);
    Transpose(ax, ay, az, aw);
    Transpose(bx, by, bz, bw);
    Lanes tl;
    std::memcpy(&tl, t, sizeof tl);
    const Lanes zero{}, one = zero + 1.0f;
    tl = Select(tl < zero, zero, Select(one < tl, one, tl));  // std::clamp's order, so a NaN stays one
    Lanes cosTheta = ax * bx + ay * by + az * bz + aw * bw;
    const Mask flip = (cosTheta < zero) & static_cast<int32_t>(0x80000000u);
    bx = FlipSign(bx, flip), by = FlipSign(by, flip), bz = FlipSign(bz, flip), bw = FlipSign(bw, flip);
    cosTheta = FlipSign(cosTheta, flip);
    // Both ways for every lane; each lane keeps the one the scalar form takes.
    const Mask straight = cosTheta > 0.9995f;
    const Lanes xm1 = cosTheta - 1.0f, s = one - tl;
    const Lanes ss = s * s, tt = tl * tl;
    // The series' constants, four of each, so that no step spreads one over the lanes.
    static constexpr auto kTerms = [] {
        std::array<std::array<Lanes, 2>, kSlerpTerms + 1> terms{};
        for (int i = 1; i <= kSlerpTerms; ++i) terms[i] = {Lanes{} + SlerpU(i), Lanes{} + SlerpV(i)};
        return terms;
    }();
    Lanes wa = one, wb = one;
#pragma GCC unroll 8
    for (int i = kSlerpTerms; i >= 1; --i) {
        wa = one + (kTerms[i][0] * ss - kTerms[i][1]) * xm1 * wa;
        wb = one + (kTerms[i][0] * tt - kTerms[i][1]) * xm1 * wb;
    }
    wa = wa * s;
    wb = wb * tl;
    Lanes x = Select(straight, ax + (bx - ax) * tl, ax * wa + bx * wb);
    Lanes y = Select(straight, ay + (by - ay) * tl, ay * wa + by * wb);
    Lanes z = Select(straight, az + (bz - az) * tl, az * wa + bz * wb);
    Lanes w = Select(straight, aw + (bw - aw) * tl, aw * wa + bw * wb);
    const Lanes l = Sqrt(x * x + y * y + z * z + w * w);
    const Mask degenerate = l < 1e-8f;
    x = Select(degenerate, zero, x / l), y = Select(degenerate, zero, y / l);
    z = Select(degenerate, zero, z / l), w = Select(degenerate, one, w / l);
    Transpose(x, y, z, w);
    out[0] = __builtin_bit_cast(Quaternion, x);
    out[1] = __builtin_bit_cast(Quaternion, y);
    out[2] = __builtin_bit_cast(Quaternion, z);
    out[3] = __builtin_bit_cast(Quaternion, w);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): q = qy * qx * qz.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(kPi / 2, sinX);
        const float ey = 2.0f * std::atan2(y, w);
        auto wrap = [](float deg) {
            deg = std::fmod(deg, 360.0f);
            return deg < 0 ? deg + 360.0f : deg;
        };
        return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), 0.0f};
    }
    ex = std::asin(sinX);
    const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        return deg >= 359.9995f ? 0.0f : deg;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

}  // namespace platform
