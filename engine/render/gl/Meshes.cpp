/*
 * Generates triangle lists for the built-in shapes. buildMesh() picks a shape function, which
 * feeds corner positions into a Builder; the Builder works out the flat normal and the winding of
 * each triangle and collects the vertices. The shape functions therefore need not care about
 * corner order: they pass a point on the inner side of the face, and the triangle is turned away
 * from it.
 */
#include "engine/render/gl/Meshes.h"

#include <cmath>

namespace engine::gl {

namespace {

// Collects finished vertices in out, three per triangle, with corners repeated rather than shared
// because neighbouring faces have different normals.
class Builder {
public:
    std::vector<MeshVertex> out;

    /// One flat triangle; the corner order is fixed up so that it faces away from `inside`.
    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
        Vec3 n = cross(b - a, c - a);
        // A triangle with almost no area has no usable normal, so it is dropped and adds no
        // vertices.
        if (n.sqrLength() < 1e-14f) return;
        // The sign tells whether the normal points away from inside, seen from the triangle's
        // centre. If it does not, swapping two corners reverses the winding, and the normal is
        // negated to match. A point lying in the triangle's own plane gives about 0 and decides
        // nothing.
        if (dot(n, (a + b + c) / 3.0f - inside) < 0) {
            std::swap(b, c);
            n = -n;
        }
        n = n.normalized();
        for (Vec3 p : {a, b, c}) out.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
    }
    /// A flat quad a-b-c-d (in order around its edge).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
        // Split along the diagonal a-c, so the four corners must be in one plane and the outline
        // convex. The halves are oriented separately but agree, as they share the plane and the
        // inside point.
        tri(a, b, c, inside);
        tri(a, c, d, inside);
    }
};

Vec3 ringPoint(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

void box(Builder& b) {
    const float h = 0.5f;
    const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const Vec3 o{};
    b.quad(c[0], c[1], c[2], c[3], o); // back
    b.quad(c[4], c[5], c[6], c[7], o); // front
    b.quad(c[0], c[4], c[7], c[3], o); // left
    b.quad(c[1], c[5], c[6], c[2], o); // right
    b.quad(c[0], c[1], c[5], c[4], o); // bottom
    b.quad(c[3], c[2], c[6], c[7], o); // top
}

// Full height at the back (z = -0.5), sloping down to a sharp edge at the front bottom.
void wedge(Builder& b) {
    const float h = 0.5f;
    const Vec3 lb{-h, -h, -h}, lt{-h, h, -h}, lf{-h, -h, h};
    const Vec3 rb{h, -h, -h}, rt{h, h, -h}, rf{h, -h, h};
    // The average of the side triangle's three corners. The origin would not do here: it lies
    // exactly on the slope, so that face could not be oriented.
    const Vec3 in{0, -h / 3, -h / 3};
    b.tri(lb, lt, lf, in);
    b.tri(rb, rt, rf, in);
    b.quad(lb, rb, rt, lt, in); // back
    b.quad(lb, rb, rf, lf, in); // bottom
    b.quad(lt, rt, rf, lf, in); // slope
}

void cylinder(Builder& b, int seg) {
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < seg; ++i) {
        // Both angles come from the index instead of a running sum, so no error builds up around
        // the circle. With 16 segments, corners fall on the x and z axes and the shape reaches the
        // full 0.5 there.
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
        const Vec3 b0 = ringPoint(a0, r, -h), b1 = ringPoint(a1, r, -h);
        const Vec3 t0 = ringPoint(a0, r, h), t1 = ringPoint(a1, r, h);
        b.quad(b0, b1, t1, t0, {0, 0, 0});
        b.tri({0, h, 0}, t0, t1, {0, 0, 0});
        b.tri({0, -h, 0}, b0, b1, {0, 0, 0});
    }
}

void cone(Builder& b, int seg) {
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
        const Vec3 b0 = ringPoint(a0, r, -h), b1 = ringPoint(a1, r, -h);
        b.tri({0, h, 0}, b0, b1, {0, -0.25f, 0});
        b.tri({0, -h, 0}, b0, b1, {0, -0.25f, 0});
    }
}

// Latitude bands between `y0` and `y1` (as angles from the equator) of an ellipsoid with
// radius 0.5 across and `ry` tall, centred at `cy`. Used for the sphere and capsule ends.
void bands(Builder& b, int seg, int rings, float lat0, float lat1, float ry, float cy) {
    // Steps in equal angles, not equal heights, so the bands get flatter towards a pole. For the
    // sphere, ten rings of 16 make 32 triangles at the poles and 256 between them, 288 in total.
    for (int j = 0; j < rings; ++j) {
        const float p0 = lat0 + (lat1 - lat0) * static_cast<float>(j) / static_cast<float>(rings);
        const float p1 = lat0 + (lat1 - lat0) * static_cast<float>(j + 1) / static_cast<float>(rings);
        const float r0 = 0.5f * std::cos(p0), r1 = 0.5f * std::cos(p1);
        const float y0 = cy + ry * std::sin(p0), y1 = cy + ry * std::sin(p1);
        for (int i = 0; i < seg; ++i) {
            const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
            const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
            const Vec3 c{0, cy, 0};
            const Vec3 q00 = ringPoint(a0, r0, y0), q01 = ringPoint(a1, r0, y0);
            const Vec3 q10 = ringPoint(a0, r1, y1), q11 = ringPoint(a1, r1, y1);
            // At a pole one ring shrinks to a point and the quad becomes a triangle. The test has
            // a tolerance because the cosine of a rounded half pi is not exactly 0.
            if (r0 < 1e-4f)
                b.tri(q00, q11, q10, c);
            else if (r1 < 1e-4f)
                b.tri(q00, q01, q10, c);
            else
                b.quad(q00, q01, q11, q10, c);
        }
    }
}

void sphere(Builder& b) {
    bands(b, 16, 10, -kPi / 2, kPi / 2, 0.5f, 0);
}

void plane(Builder& b) {
    const float h = 0.5f;
    // A flat sheet has no inside, so a point below it stands in and makes the sheet face up.
    b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, -1, 0});
}

void ring(Builder& b) {
    const int major = 24, minor = 8;
    // R + r is 0.5, so the tube's outer edge touches the unit box in x and y, while in z it stays
    // within 0.1 of the middle.
    const float R = 0.4f, r = 0.1f;
    for (int i = 0; i < major; ++i) {
        const float u0 = 2 * kPi * static_cast<float>(i) / major,
                    u1 = 2 * kPi * static_cast<float>(i + 1) / major;
        for (int j = 0; j < minor; ++j) {
            const float v0 = 2 * kPi * static_cast<float>(j) / minor,
                        v1 = 2 * kPi * static_cast<float>(j + 1) / minor;
            auto at = [&](float u, float v) {
                const float rr = R + r * std::cos(v);
                return Vec3{std::cos(u) * rr, std::sin(u) * rr, r * std::sin(v)};
            };
            // The face's own inside is the tube's centre line beside it.
            const float um = (u0 + u1) * 0.5f;
            // The origin would fail for the faces around the hole: they look towards it and would
            // be turned into the tube.
            const Vec3 inside{std::cos(um) * R, std::sin(um) * R, 0};
            b.quad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1), inside);
        }
    }
}

void capsule(Builder& b) {
    const int seg = 16;
    const float half = 0.25f; // straight part from -0.25 to 0.25, ends 0.25 tall
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / seg,
                    a1 = 2 * kPi * static_cast<float>(i + 1) / seg;
        b.quad(ringPoint(a0, 0.5f, -half), ringPoint(a1, 0.5f, -half), ringPoint(a1, 0.5f, half),
               ringPoint(a0, 0.5f, half), {0, 0, 0});
    }
    // The cap starts at radius 0.5 on the height where the straight part ends, with the same 16
    // corners, so the two meet without a gap and the top comes to 0.25 + 0.25 = 0.5.
    bands(b, seg, 4, 0, kPi / 2, 0.25f, half);
    bands(b, seg, 4, -kPi / 2, 0, 0.25f, -half);
}

} // namespace

std::vector<MeshVertex> buildMesh(MeshKind kind) {
    Builder b;
    switch (kind) {
    case MeshKind::Box:
        box(b);
        break;
    case MeshKind::Wedge:
        wedge(b);
        break;
    case MeshKind::Cylinder:
        cylinder(b, 16);
        break;
    case MeshKind::Cone:
        cone(b, 16);
        break;
    case MeshKind::Sphere:
        sphere(b);
        break;
    case MeshKind::Plane:
        plane(b);
        break;
    case MeshKind::Ring:
        ring(b);
        break;
    case MeshKind::Capsule:
        capsule(b);
        break;
    }
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // vertex list would be copied.
    return std::move(b.out);
}

} // namespace engine::gl
