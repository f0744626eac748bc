/*
 * Builds the matrices that carry a point from object space through world and eye space to clip
 * space, plus the inverses needed along the way. trs() places objects and is also the starting
 * point of viewMatrix(), whose result is meant to be multiplied on the left by projection().
 * normalMatrix() gives the matching transform for normals and reports the determinant, whose sign
 * tells a mirrored object from a plain one. The functions keep no state.
 */
#include "engine/render/gl/GlMath.h"

#include <cmath>

namespace engine::gl {

Mat4 trs(Vec3 p, Quat q, Vec3 s) {
    // The products below give a pure rotation only for a unit quaternion; another length would add
    // a scale of its own.
    q = q.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    // A scale factor multiplies a whole column, which applies it before the rotation, along the
    // object's own axes. The bottom row is left as the identity's 0, 0, 0, 1.
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r.at(1, 0) = 2 * (xy + wz) * s.x;
    r.at(2, 0) = 2 * (xz - wy) * s.x;
    r.at(0, 1) = 2 * (xy - wz) * s.y;
    r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r.at(2, 1) = 2 * (yz + wx) * s.y;
    r.at(0, 2) = 2 * (xz + wy) * s.z;
    r.at(1, 2) = 2 * (yz - wx) * s.z;
    r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    return r;
}

Mat4 viewMatrix(Vec3 p, Quat q) {
    // Inverse of the camera's rigid pose: transpose the rotation, rotate -p. Then mirror z.
    Mat4 pose = trs(p, q, {1, 1, 1});
    Mat4 v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v.at(r, c) = pose.at(c, r);
    // With a camera at (0, 0, -10) and no turn this gives row 2 a translation of 10; the mirroring
    // below makes it -10, so the world origin lies ten units down OpenGL's negative z, in front of
    // the camera.
    for (int r = 0; r < 3; ++r) v.at(r, 3) = -(v.at(r, 0) * p.x + v.at(r, 1) * p.y + v.at(r, 2) * p.z);
    for (int c = 0; c < 4; ++c) v.at(2, c) = -v.at(2, c);
    return v;
}

Mat4 projection(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // The cotangent of half the angle: 90 degrees gives 1, and a narrower view a larger factor.
    // The aspect must not be zero and the two clip distances must differ.
    const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Maps eye z = -nearZ to depth -1 and -farZ to +1 after the divide: at -nearZ the two terms
    // add up to -nearZ, and w is nearZ.
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    // Copies -z into w for the perspective divide. The next line has to clear the 1 that the
    // identity start left in the corner.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

Mat4 inverse(const Mat4& a) {
    const float* m = a.m;
    float inv[16];
    // The sixteen values are the adjugate, written out by memory index. Inverse and transpose can
    // be swapped, so the same formulas serve row-major and column-major storage.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Reuses four cofactors already worked out, so the determinant costs four more products.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    if (std::fabs(det) < 1e-30f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Mat3 normalMatrix(const Mat4& a, float& det) {
    const float a00 = a.at(0, 0), a01 = a.at(0, 1), a02 = a.at(0, 2);
    const float a10 = a.at(1, 0), a11 = a.at(1, 1), a12 = a.at(1, 2);
    const float a20 = a.at(2, 0), a21 = a.at(2, 1), a22 = a.at(2, 2);
    // Cofactors of the 3x3 part. For a scale of (2, 1, 1) they are 1, 2, 2 on the diagonal and det
    // is 2, which gives normals the factors 0.5, 1, 1.
    const float c00 = a11 * a22 - a12 * a21, c01 = a12 * a20 - a10 * a22, c02 = a10 * a21 - a11 * a20;
    const float c10 = a02 * a21 - a01 * a22, c11 = a00 * a22 - a02 * a20, c12 = a01 * a20 - a00 * a21;
    const float c20 = a01 * a12 - a02 * a11, c21 = a02 * a10 - a00 * a12, c22 = a00 * a11 - a01 * a10;
    det = a00 * c00 + a01 * c01 + a02 * c02;
    Mat3 n;
    // (A^-1)^T = cofactor matrix / det; the scale does not matter once the shader normalises,
    // but the sign does: keep it so mirrored objects still light from the right side.
    const float s = std::fabs(det) > 1e-30f ? 1.0f / det : 1.0f;
    n.at(0, 0) = c00 * s;
    n.at(0, 1) = c01 * s;
    n.at(0, 2) = c02 * s;
    n.at(1, 0) = c10 * s;
    n.at(1, 1) = c11 * s;
    n.at(1, 2) = c12 * s;
    n.at(2, 0) = c20 * s;
    n.at(2, 1) = c21 * s;
    n.at(2, 2) = c22 * s;
    return n;
}

} // namespace engine::gl
