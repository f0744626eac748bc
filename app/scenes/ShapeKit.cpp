/*
 * Builds low-poly meshes in code and puts them on scene objects. A Shape gathers triangles:
 * place() and detail() set state that applies to whatever is added next, the solids (box, cone,
 * ellipsoid, panel, loft) break down into quad() and tri(), and tri() alone writes vertices.
 * Callers give corners in either winding plus a point inside the solid, and tri() turns each face
 * outward. done() hands over the finished mesh and resets the builder for another; addShape then
 * hangs such a mesh on a renderer.
 */
#include "app/scenes/ShapeKit.h"

#include <algorithm>
#include <cmath>

namespace app::kit {

using engine::kPi;

namespace {

uint8_t byte(float v) {
    // Out-of-range values are clamped before the cast, which would otherwise wrap. Rounding is to
    // nearest: 0.5 gives 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Positive t moves each channel towards white, negative t scales it towards black, and alpha is
// kept. A channel of 0.6 becomes 0.7 at t = 0.25 and 0.45 at t = -0.25. t is meant to lie in -1 to
// 1; it is not clamped here.
Color shade(Color c, float t) {
    if (t >= 0) return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
    const float k = 1 + t;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Shape& Shape::place(Vec3 position, Vec3 rotation, Vec3 scale) {
    // Affects only triangles added afterwards, since tri() transforms corners as it stores them.
    // Each call replaces the previous pose; poses do not add up.
    origin_ = position;
    rot_ = engine::Quat::euler(rotation);
    scale_ = scale;
    return *this;
}

void Shape::tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Color color, float glow) {
    a = apply(a);
    b = apply(b);
    c = apply(c);
    // The inside point goes through the same transform as the corners, so the outward test still
    // holds under a rotation or a mirroring scale.
    inside = apply(inside);
    Vec3 n = engine::cross(b - a, c - a);
    // The cross product's length is twice the triangle's area. Slivers and collapsed triangles are
    // dropped here, before they could be normalised, so callers may pass coinciding corners.
    if (n.sqrLength() < 1e-14f) return;
    // If the normal points towards the inside point, swapping two corners reverses the winding,
    // and the normal is negated to match. For (0,0,0), (1,0,0), (0,1,0) the normal is +z; with the
    // inside at (0,0,1) the dot product is -1, so the face is turned to -z.
    if (engine::dot(n, (a + b + c) / 3.0f - inside) < 0) {
        std::swap(b, c);
        n = -n;
    }
    n = n.normalized();
    const uint8_t r = byte(color.r), g = byte(color.g), bl = byte(color.b), gl = byte(glow);
    std::vector<uint8_t>& detail = data_->detail;
    // The detail list holds one entry per triangle but stays empty while none needs it. The first
    // tagged triangle fills in zeros for all earlier ones, so this must run before its own
    // vertices are stored: after 10 untagged triangles, 10 zeros go in, then its own entry as the
    // 11th.
    if (detail_ != engine::MeshData::kEverywhere && detail.empty()) detail.assign(triangles(), 0);
    if (!detail.empty()) detail.push_back(detail_);
    // Corners are not shared between triangles: each carries the face normal, which gives flat
    // facets. The fourth byte is glow, so the colour's alpha is dropped.
    for (Vec3 p : {a, b, c}) data_->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, r, g, bl, gl});
}

void Shape::detail(engine::MeshData::Detail d, float farBelow) {
    // Stays in force for all later triangles until changed or until done(). farBelow belongs to
    // the whole mesh: the last positive value wins, and zero or less leaves it alone.
    detail_ = d;
    if (farBelow > 0) data_->farBelow = farBelow;
}

void Shape::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Color color, float glow) {
    // Corners must run around the edge in order, either way round, because the split is along a to
    // c. If the four are not in one plane, each half gets its own normal.
    tri(a, b, c, inside, color, glow);
    tri(a, c, d, inside, color, glow);
}

// Corners 0 to 3 go around the bottom and 4 to 7 around the top, with k[i + 4] above k[i]; the
// side loop relies on this pairing. The average of the eight serves as the inside point, so the
// block should be convex. sidesOnly leaves out both top and bottom.
void Shape::block(const Vec3 (&k)[8], Color color, float glow, bool sidesOnly) {
    Vec3 mid{};
    for (Vec3 p : k) mid += p;
    mid = mid / 8.0f;
    if (!sidesOnly) {
        quad(k[0], k[1], k[2], k[3], mid, color, glow); // bottom
        quad(k[4], k[5], k[6], k[7], mid, color, glow); // top
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        quad(k[i], k[j], k[j + 4], k[i + 4], mid, color, glow);
    }
}

void Shape::box(Vec3 c, Vec3 s, Color color, float glow, bool sidesOnly) {
    // `s` is the full size, so the corners lie half of it either side of the centre.
    const Vec3 h = s * 0.5f;
    const Vec3 k[8] = {{c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y - h.y, c.z - h.z},
                       {c.x + h.x, c.y - h.y, c.z + h.z}, {c.x - h.x, c.y - h.y, c.z + h.z},
                       {c.x - h.x, c.y + h.y, c.z - h.z}, {c.x + h.x, c.y + h.y, c.z - h.z},
                       {c.x + h.x, c.y + h.y, c.z + h.z}, {c.x - h.x, c.y + h.y, c.z + h.z}};
    block(k, color, glow, sidesOnly);
}

void Shape::cone(Vec3 a, Vec3 b, float ra, float rb, int sides, Color color, float glow, bool open) {
    const Vec3 axis = (b - a).normalized();
    // Any two directions across the axis.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // The helper must not be nearly parallel to the axis, or the cross product would shrink to
    // nothing; hence the switch to x for steep axes. u and v are then unit vectors at right angles
    // to the axis and each other.
    const Vec3 u = engine::cross(axis, helper).normalized();
    const Vec3 v = engine::cross(axis, u);
    const Vec3 mid = (a + b) * 0.5f;
    sides = std::max(3, sides);
    for (int i = 0; i < sides; ++i) {
        const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 d0 = u * std::cos(t0) + v * std::sin(t0), d1 = u * std::cos(t1) + v * std::sin(t1);
        const Vec3 a0 = a + d0 * ra, a1 = a + d1 * ra, b0 = b + d0 * rb, b1 = b + d1 * rb;
        // A radius of 1e-4 or less counts as a point, and that end gets one triangle per side
        // instead of a quad. The same limit leaves out its cap below.
        if (ra > 1e-4f && rb > 1e-4f)
            quad(a0, a1, b1, b0, mid, color, glow);
        else if (ra > 1e-4f)
            tri(a0, a1, b, mid, color, glow);
        else
            tri(a, b1, b0, mid, color, glow);
        // `open` leaves out the end discs, for tubes whose ends are hidden or meant to be seen
        // through.
        if (open) continue;
        if (ra > 1e-4f) tri(a, a0, a1, mid, color, glow);
        if (rb > 1e-4f) tri(b, b0, b1, mid, color, glow);
    }
}

void Shape::ellipsoid(Vec3 c, Vec3 r, int sides, int rings, Color color, float glow) {
    rings = std::max(2, rings);
    sides = std::max(3, sides);
    auto at = [&](int j, int i) {
        // Latitude runs from the bottom pole at j = 0 to the top pole at j = rings. The first and
        // last rings touch a pole, where two corners coincide, so they use single triangles. 8
        // sides and 4 rings give 8 + 16 + 16 + 8 = 48 triangles.
        const float lat = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(rings);
        const float lon = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        return Vec3{c.x + r.x * std::cos(lat) * std::cos(lon), c.y + r.y * std::sin(lat),
                    c.z + r.z * std::cos(lat) * std::sin(lon)};
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < sides; ++i) {
            const Vec3 p00 = at(j, i), p01 = at(j, i + 1), p10 = at(j + 1, i), p11 = at(j + 1, i + 1);
            if (j == 0)
                tri(p00, p11, p10, c, color, glow);
            else if (j == rings - 1)
                tri(p00, p01, p10, c, color, glow);
            else
                quad(p00, p01, p11, p10, c, color, glow);
        }
}

void Shape::panel(const Panel& p, float side, Color color) {
    // Only the sign of `side` matters, and zero counts as positive. Mirroring x reverses the
    // winding, which tri() puts right.
    const float s = side < 0 ? -1.0f : 1.0f;
    // Half thicknesses: the tip is 0.6 times as thick as the root. Forward is +z, so trailing
    // edges are the lead minus the chord. The upper front corners sit 30% of the chord back: a
    // root lead of 2 and chord of 3 put them at z = 1.1, with the trailing edge at -1.
    const float rt = p.thick * 0.5f, tt = p.thick * 0.3f;
    const float tipX = s * p.span, tipY = p.dihedral;
    // Bottom: root lead, root trail, tip trail, tip lead; then the same on top.
    const Vec3 k[8] = {{0, -rt, p.rootLead},
                       {0, -rt, p.rootLead - p.rootChord},
                       {tipX, tipY - tt, p.tipLead - p.tipChord},
                       {tipX, tipY - tt, p.tipLead},
                       {0, rt, p.rootLead - p.rootChord * 0.3f},
                       {0, rt * 0.6f, p.rootLead - p.rootChord},
                       {tipX, tipY + tt * 0.6f, p.tipLead - p.tipChord},
                       {tipX, tipY + tt, p.tipLead - p.tipChord * 0.3f}};
    // The leading edge's own face: from the bottom front to the raised top front.
    Vec3 mid{};
    for (Vec3 q : k) mid += q;
    mid = mid / 8.0f;
    quad(k[0], k[3], k[7], k[4], mid, color); // leading edge
    quad(k[4], k[7], k[6], k[5], mid, color); // top
    quad(k[0], k[1], k[2], k[3], mid, color); // bottom
    quad(k[1], k[2], k[6], k[5], mid, color); // trailing edge
    quad(k[0], k[1], k[5], k[4], mid, color); // root
    quad(k[3], k[2], k[6], k[7], mid, color); // tip
}

void Shape::loft(const std::vector<Section>& sections, int sides, const std::function<Color(Vec3)>& paint) {
    // One section has no length to span, so nothing is added, not even a cap.
    if (sections.size() < 2) return;
    sides = std::max(4, sides);
    // Rounded-box sections: a superellipse reads as a fuselage, not a pipe.
    auto ring = [&](const Section& s, int i) {
        const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float c = std::cos(t), sn = std::sin(t);
        const float e = 0.7f; // below 1: squarer than an ellipse
        // The power is taken of the absolute value and the sign put back, because a fractional
        // power of a negative number is NaN. At 45 degrees the factor is about 0.78 instead of
        // 0.71, which pushes the corners outward.
        const float x = std::copysign(std::pow(std::fabs(c), e), c) * s.halfWidth;
        const float y = std::copysign(std::pow(std::fabs(sn), e), sn) * s.halfHeight;
        return Vec3{x, s.y + y, s.z};
    };
    for (size_t k = 0; k + 1 < sections.size(); ++k) {
        const Section &s0 = sections[k], &s1 = sections[k + 1];
        const Vec3 inside{0, (s0.y + s1.y) * 0.5f, (s0.z + s1.z) * 0.5f};
        for (int i = 0; i < sides; ++i) {
            const Vec3 a = ring(s0, i), b = ring(s0, i + 1), c = ring(s1, i + 1), d = ring(s1, i);
            // paint is asked once per facet, at the average of its corners and before place() is
            // applied, so colour schemes are written in the shape's own coordinates.
            const Color col = paint((a + b + c + d) * 0.25f);
            const bool pointA = s0.halfWidth < 1e-3f && s0.halfHeight < 1e-3f;
            const bool pointB = s1.halfWidth < 1e-3f && s1.halfHeight < 1e-3f;
            if (pointA)
                tri(a, c, d, inside, col);
            else if (pointB)
                tri(a, b, c, inside, col);
            else
                quad(a, b, c, d, inside, col);
        }
    }
    // Close the ends that are not points.
    for (const Section* s : {&sections.front(), &sections.back()}) {
        if (s->halfWidth < 1e-3f && s->halfHeight < 1e-3f) continue;
        const Vec3 centre{0, s->y, s->z};
        // The first cap takes +z as inside and the last -z, so sections must be listed by
        // increasing z; in the opposite order both caps would face into the hull.
        const Vec3 inside = centre + Vec3{0, 0, s == &sections.front() ? 1.0f : -1.0f};
        for (int i = 0; i < sides; ++i) tri(centre, ring(*s, i), ring(*s, i + 1), inside, paint(centre));
    }
}

engine::MeshDataPtr Shape::done() {
    // Grown a corner at a time, the store has up to twice the room it needs; the scene keeps
    // it as long as the shape lives.
    data_->vertices.shrink_to_fit();
    data_->detail.shrink_to_fit();
    // Detail, data and pose are all reset, so nothing carries over into the next shape. The new
    // data object also means later triangles cannot change the mesh being returned.
    detail_ = engine::MeshData::kEverywhere;
    data_->computeBounds();
    engine::MeshDataPtr out = data_;
    data_ = std::make_shared<engine::MeshData>();
    place();
    return out;
}

GameObject& addShape(engine::World& w, const ShapeDef& d) {
    GameObject& o =
        addObject(w, {.name = d.name, .parent = d.parent, .position = d.position, .rotation = d.rotation});
    auto& m = o.add<engine::MeshRenderer>();
    // The renderer gets the finished mesh through `custom`, and the tint is set separately from
    // the colours stored in its vertices.
    m.custom = d.shape;
    m.color = d.tint;
    m.surface = d.surface;
    m.castsShadow = d.shadow;
    // The layer decides which cameras draw the object, as with the cockpit and hull masks.
    o.layer = d.layer;
    if (!d.active) o.setActive(false);
    return o;
}

} // namespace app::kit
