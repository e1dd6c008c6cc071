// Shared pieces of the GLES 3.0 renderer: the GL header and matrices, kept inside render/gl.
#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "platform/core/Math.h"

namespace platform::gl {

// Column-major 4x4 matrix, as GL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vector3 TransformPoint(Vector3 p) const;
    bool Inverse(Mat4& out) const;

    // Translation, then rotation, then scale applied to a point first: T * R * S.
    static Mat4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // The engine's camera looks along its +Z with +X right and +Y up; GL looks along -Z. The view therefore
    // mirrors Z, which flips triangle winding: shapes are drawn with clockwise front faces.
    static Mat4 View(Vector3 eye, Quaternion rotation);
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
};

}  // namespace platform::gl
