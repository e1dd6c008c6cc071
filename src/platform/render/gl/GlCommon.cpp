// Matrix arithmetic for the GLES 3.0 renderer.
#include "platform/render/gl/GlCommon.h"

#include <cmath>

namespace platform::gl {

// Builds and combines the 4x4 matrices that place objects, aim cameras and project to clip space.
// The factories start from the identity that a default Mat4 holds and write only the entries that
// differ from it. Points are column vectors, so in a product the right-hand matrix acts first: the
// renderer forms Perspective * View, and TransformPoint then takes a world point through both to
// normalised device coordinates. No state is shared between calls.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Treats the point as having w = 1 and divides by the resulting w, which matters only for
// projections. A zero w has no finite image, so the undivided coordinates come back instead.
Vector3 Mat4::TransformPoint(Vector3 p) const {
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return w != 0 ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

// Returns false and leaves out untouched when the matrix counts as singular.
bool Mat4::Inverse(Mat4& out) const {
    // Cofactor expansion; the renderer inverts a handful of matrices a frame.
    const float* a = m;
    // Results gather here first, so out may be the very matrix being inverted.
    float inv[16];
    // These sixteen entries form the adjugate, the transposed cofactors, not yet divided by the
    // determinant.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // The first column times the adjugate's first row gives the determinant without computing
    // further minors.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, so tiny scales fail too: a uniform scale of 1e-7 has determinant
    // 1e-21.
    if (std::fabs(det) < 1e-20f) return false;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return true;
}

Mat4 Mat4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    // The rotated unit axes are the columns of the rotation matrix.
    const Vector3 ex = r * Vector3{1, 0, 0};
    const Vector3 ey = r * Vector3{0, 1, 0};
    const Vector3 ez = r * Vector3{0, 0, 1};
    Mat4 out;
    // Scaling whole columns applies scale before rotation. Unrotated, with s.x = 2 and t.x = 5, a
    // point at x = 1 lands at 7.
    out.at(0, 0) = ex.x * s.x, out.at(1, 0) = ex.y * s.x, out.at(2, 0) = ex.z * s.x;
    out.at(0, 1) = ey.x * s.y, out.at(1, 1) = ey.y * s.y, out.at(2, 1) = ey.z * s.y;
    out.at(0, 2) = ez.x * s.z, out.at(1, 2) = ez.y * s.z, out.at(2, 2) = ez.z * s.z;
    out.at(0, 3) = t.x, out.at(1, 3) = t.y, out.at(2, 3) = t.z;
    return out;
}

Mat4 Mat4::View(Vector3 eye, Quaternion rotation) {
    const Vector3 r = rotation * Vector3::Right();
    const Vector3 u = rotation * Vector3::Up();
    const Vector3 f = rotation * Vector3::Forward();
    Mat4 v;
    // The camera axes go in as rows, which inverts the rotation by transposing it; this needs a
    // unit quaternion. The dot products move the eye to the origin.
    v.at(0, 0) = r.x, v.at(0, 1) = r.y, v.at(0, 2) = r.z, v.at(0, 3) = -Vector3::Dot(r, eye);
    v.at(1, 0) = u.x, v.at(1, 1) = u.y, v.at(1, 2) = u.z, v.at(1, 3) = -Vector3::Dot(u, eye);
    // Negated forward: a point 4 units ahead of the eye gets z = -4.
    v.at(2, 0) = -f.x, v.at(2, 1) = -f.y, v.at(2, 2) = -f.z, v.at(2, 3) = Vector3::Dot(f, eye);
    return v;
}

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovDegrees * kDeg2Rad * 0.5f);
    Mat4 p;
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    // Depth maps z = -n to -1 and z = -f to 1. With n = 1 and f = 3 the entries are -2 and -3, so
    // z = -3 gives 3, divided by w = 3. Equal planes would divide by zero.
    p.at(2, 2) = (f + n) / (n - f);
    p.at(2, 3) = 2 * f * n / (n - f);
    // Makes w the distance ahead of the camera, so the divide shrinks far things.
    p.at(3, 2) = -1;
    // Clears the identity's 1, which would otherwise be added to that distance.
    p.at(3, 3) = 0;
    return p;
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    // Each axis is scaled to length 2, then shifted to centre on zero: l = 0, r = 10 takes x = 10
    // to 2 - 1 = 1. Opposite bounds must differ.
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = -2 / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

}  // namespace platform::gl
