#include "engine/render/gl/Meshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

/// The box, or of a thin one only the two faces across axis `only` (0 x, 1 y, 2 z).
void box(Builder& b, int only = -1) {
    const float h = 0.5f;
    const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const Vec3 o{};
    if (only < 0 || only == 2) {
        b.quad(c[0], c[1], c[2], c[3], o); // back
        b.quad(c[4], c[5], c[6], c[7], o); // front
    }
    if (only < 0 || only == 0) {
        b.quad(c[0], c[4], c[7], c[3], o); // left
        b.quad(c[1], c[5], c[6], c[2], o); // right
    }
    if (only < 0 || only == 1) {
        b.quad(c[0], c[1], c[5], c[4], o); // bottom
        b.quad(c[3], c[2], c[6], c[7], o); // top
    }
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

/// A sphere with rings at the heights given (radians, from -pi/2 up to pi/2).
void sphereAt(Builder& b, int seg, const std::vector<float>& lat) {
    for (size_t j = 0; j + 1 < lat.size(); ++j) bands(b, seg, 1, lat[j], lat[j + 1], 0.5f, 0);
}

void plane(Builder& b) {
    const float h = 0.5f;
    // A flat sheet has no inside, so a point below it stands in and makes the sheet face up.
    b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, -1, 0});
}

void ring(Builder& b, int major = 24, int minor = 8) {
    const float R = 0.4f, r = 0.1f;
    for (int i = 0; i < major; ++i) {
        const float u0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(major),
                    u1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(major);
        for (int j = 0; j < minor; ++j) {
            const float v0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(minor),
                        v1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(minor);
            auto at = [&](float u, float v) {
                const float rr = R + r * std::cos(v);
                return Vec3{std::cos(u) * rr, std::sin(u) * rr, r * std::sin(v)};
            };
            // The face's own inside is the tube's centre line beside it.
            const float um = (u0 + u1) * 0.5f;
            const Vec3 inside{std::cos(um) * R, std::sin(um) * R, 0};
            b.quad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1), inside);
        }
    }
}

void capsule(Builder& b, int seg = 16, int rings = 4) {
    const float half = 0.25f; // straight part from -0.25 to 0.25, ends 0.25 tall
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg),
                    a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
        b.quad(ringPoint(a0, 0.5f, -half), ringPoint(a1, 0.5f, -half), ringPoint(a1, 0.5f, half),
               ringPoint(a0, 0.5f, half), {0, 0, 0});
    }
    bands(b, seg, rings, 0, kPi / 2, 0.25f, half);
    bands(b, seg, rings, -kPi / 2, 0, 0.25f, -half);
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

namespace {

/// How far the middle of a chord across `angle` radians of a unit circle lies inside it.
float sag(float angle) {
    return 1 - std::cos(angle * 0.5f);
}

} // namespace

float MeshLevel::error(Vec3 e) const {
    const float ext[3] = {e.x, e.y, e.z};
    switch (kind) {
    case Kind::Full:
        return 0;
    case Kind::Slab:
        // The sides left out are as tall as the box is thick across the faces kept.
        return ext[axis];
    case Kind::Round: {
        // Radius: the larger of the two extents across the axis, halved.
        float r = 0;
        for (int k = 0; k < 3; ++k)
            if (k != axis) r = std::max(r, ext[k] * 0.5f);
        return r * around;
    }
    case Kind::Ball: {
        // Round about y, as wide as its wider side. In each meridian a band of rings is a
        // chord of the ellipse parallel to its tangent at the band's middle, inside that
        // tangent by the unit circle's sag over the band over the length of the ellipse's
        // normal there, (cos / a, sin / c): the most the band can lie inside the ball. A
        // flattened ball (a cloud puff) bends little away from its rim, so its bands there
        // count for little.
        const float a = std::max(e.x, e.z) * 0.5f, c = e.y * 0.5f;
        float worst = 0;
        for (size_t j = 0; j + 1 < latitudes.size(); ++j) {
            const float mid = (latitudes[j] + latitudes[j + 1]) * 0.5f;
            const float inward =
                std::hypot(std::cos(mid) / std::max(a, 1e-6f), std::sin(mid) / std::max(c, 1e-6f));
            worst = std::max(worst, sag(latitudes[j + 1] - latitudes[j]) / inward);
        }
        return a * around + worst;
    }
    }
    return 0;
}

std::vector<MeshLevel> buildLevels(MeshKind kind) {
    std::vector<MeshLevel> out;
    out.push_back({buildMesh(kind)});
    const auto add = [&](Builder& b, MeshLevel l) {
        l.vertices = std::move(b.out);
        out.push_back(std::move(l));
    };
    switch (kind) {
    case MeshKind::Box:
        for (int axis = 0; axis < 3; ++axis) {
            Builder b;
            box(b, axis);
            add(b, {.vertices = {}, .kind = MeshLevel::Kind::Slab, .axis = axis});
        }
        break;
    case MeshKind::Cylinder:
    case MeshKind::Cone:
        for (int seg : {8, 5}) {
            Builder b;
            if (kind == MeshKind::Cylinder)
                cylinder(b, seg);
            else
                cone(b, seg);
            add(b, {.vertices = {},
                    .kind = MeshLevel::Kind::Round,
                    .around = sag(2 * kPi / static_cast<float>(seg))});
        }
        break;
    case MeshKind::Sphere: {
        // Fewer faces round, and rings that stay close by the equator, where a flattened
        // ball (a cloud) turns fastest.
        const float d = kPi / 180;
        const std::vector<std::pair<int, std::vector<float>>> levels = {
            {16, {-90 * d, -54 * d, -27 * d, -9 * d, 9 * d, 27 * d, 54 * d, 90 * d}},
            {10, {-90 * d, -45 * d, -15 * d, 15 * d, 45 * d, 90 * d}},
            {6, {-90 * d, -30 * d, 30 * d, 90 * d}}};
        for (const auto& [seg, lat] : levels) {
            Builder b;
            sphereAt(b, seg, lat);
            // The full sphere's own faces round are the same at 16: only the rings move then.
            add(b, {.vertices = {},
                    .kind = MeshLevel::Kind::Ball,
                    .around = seg == 16 ? 0.0f : sag(2 * kPi / static_cast<float>(seg)),
                    .latitudes = lat});
        }
        break;
    }
    case MeshKind::Capsule: {
        Builder b;
        capsule(b, 8, 2);
        add(b, {.vertices = {},
                .kind = MeshLevel::Kind::Round,
                .around = sag(2 * kPi / 8) + sag(kPi / 4) * 0.5f});
        break;
    }
    case MeshKind::Ring: {
        // About z; the tube's own sag counts at its fifth of the radius.
        Builder b;
        ring(b, 12, 4);
        add(b, {.vertices = {},
                .kind = MeshLevel::Kind::Round,
                .around = sag(2 * kPi / 12) * 0.8f + sag(2 * kPi / 4) * 0.2f,
                .axis = 2});
        break;
    }
    case MeshKind::Wedge:
    case MeshKind::Plane:
        break;
    }
    return out;
}

} // namespace engine::gl
