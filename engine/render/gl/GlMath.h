// 4x4 and 3x3 matrices for the renderer, column-major as OpenGL takes them.
//
// Engine space is left-handed (x right, y up, z forward); OpenGL eye space looks down -z.
// viewMatrix() mirrors z on the way into eye space, which also mirrors triangle winding:
// meshes are wound counter-clockwise seen from outside in engine space, so the renderer
// culls with glFrontFace(GL_CW).
#pragma once

#include "engine/core/Math.h"

namespace engine::gl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; ///< m[col * 4 + row]
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    /// Homogeneous transform: x, y, z and the w it divides by.
    void transform4(const float in[4], float out[4]) const {
        for (int r = 0; r < 4; ++r)
            out[r] = at(r, 0) * in[0] + at(r, 1) * in[1] + at(r, 2) * in[2] + at(r, 3) * in[3];
    }
};

struct Mat3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; ///< m[col * 3 + row]
    float& at(int row, int col) { return m[col * 3 + row]; }
    float at(int row, int col) const { return m[col * 3 + row]; }
};

/// translate(p) * rotate(q) * scale(s).
Mat4 trs(Vec3 p, Quat q, Vec3 s);
/// The view matrix of a camera at `p` turned by `q`, into OpenGL eye space (z mirrored).
Mat4 viewMatrix(Vec3 p, Quat q);
/// OpenGL projection for a vertical field of view of fovY degrees.
Mat4 projection(float fovYDegrees, float aspect, float nearZ, float farZ);
/// General inverse; identity when the matrix is singular.
Mat4 inverse(const Mat4& a);
/// Inverse transpose of the upper 3x3 (for normals); `det` receives its determinant.
Mat3 normalMatrix(const Mat4& a, float& det);

} // namespace engine::gl
