// Shapes made in code with a colour per face, merged into one mesh each: airframes,
// hangars, props, terrain, water. A whole set of scenery in many colours is then one draw.
//
//   kit::Shape s;
//   s.box({0, 2, 0}, {4, 4, 4}, kit::kHangarWall);
//   s.place({10, 0, 0}, {0, 45, 0});
//   s.cone({0, 0, 0}, {0, 8, 0}, 3, 0, 7, kTree);
//   kit::addShape(w, {.name = "props", .shape = s.done()});
//
// Faces point away from the shape's inside (the point given, or the middle of the
// primitive), so a mirrored placement still draws the right way out.
#pragma once

#include "app/scenes/SceneKit.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <functional>
#include <memory>
#include <vector>

namespace app::kit {

class Shape {
public:
    Shape() : data_(std::make_shared<engine::MeshData>()) {}

    /// Later primitives are placed at `position`, turned by `rotation` (Euler degrees) and
    /// scaled by `scale`, all in the mesh's own units.
    Shape& place(Vec3 position = {}, Vec3 rotation = {}, Vec3 scale = {1, 1, 1});

    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Color color, float glow = 0);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Color color, float glow = 0);
    /// A block from its eight corners: bottom four then top four, each in order round;
    /// `sidesOnly` leaves out the bottom and the top (where nothing can see them: a floor
    /// on the ground, a top under a roof that overhangs it).
    void block(const Vec3 (&corners)[8], Color color, float glow = 0, bool sidesOnly = false);
    void box(Vec3 centre, Vec3 size, Color color, float glow = 0, bool sidesOnly = false);
    /// A tube or cone from `a` to `b`, radius `ra` at a and `rb` at b, `sides` faces round,
    /// closed at both ends unless `open` (for ends no one sees, as a tree's on the ground).
    void cone(Vec3 a, Vec3 b, float ra, float rb, int sides, Color color, float glow = 0, bool open = false);
    void ellipsoid(Vec3 centre, Vec3 radii, int sides, int rings, Color color, float glow = 0);
    /// A wing panel: root chord at x 0 from z `rootLead` back `rootChord`, tip at x `span`
    /// from `tipLead` back `tipChord`, `thick` thick at the root, tips raised by `dihedral`.
    struct Panel {
        float span = 5, rootChord = 2, tipChord = 1.2f, rootLead = 1, tipLead = 0.6f, thick = 0.2f,
              dihedral = 0.2f;
    };
    void panel(const Panel& p, float side, Color color);

    /// A body of revolution with rounded-box sections along z (a fuselage, a nacelle).
    struct Section {
        float z = 0;
        float halfWidth = 0.5f;
        float halfHeight = 0.5f;
        float y = 0; ///< the section's centre height
    };
    /// `paint(z, y, x)` gives the colour of the face at that point (a livery).
    void loft(const std::vector<Section>& sections, int sides, const std::function<Color(Vec3)>& paint);

    /// The mesh with its bounds; the shape is empty afterwards.
    engine::MeshDataPtr done();
    /// Marks the shape as low things on the land (see engine::MeshData::groundCover).
    void groundCover() { data_->groundCover = true; }
    /// Later triangles are drawn only near or only far, or everywhere again (see
    /// engine::MeshData::detail); the far ones where a unit covers fewer than `farBelow`
    /// pixels.
    void detail(engine::MeshData::Detail d, float farBelow = 0);
    bool empty() const { return data_->vertices.empty(); }
    size_t triangles() const { return data_->vertices.size() / 3; }

private:
    Vec3 apply(Vec3 p) const { return origin_ + rot_ * Vec3{p.x * scale_.x, p.y * scale_.y, p.z * scale_.z}; }
    std::shared_ptr<engine::MeshData> data_;
    Vec3 origin_{};
    engine::Quat rot_{};
    Vec3 scale_{1, 1, 1};
    engine::MeshData::Detail detail_ = engine::MeshData::kEverywhere;
};

struct ShapeDef {
    std::string name{};
    GameObject* parent = nullptr;
    Vec3 position{};
    Vec3 rotation{};
    engine::MeshDataPtr shape{};
    Color tint = Color::white();
    engine::Surface surface = engine::Surface::Solid;
    bool shadow = false;
    int layer = 0;
    bool active = true;
};
/// An object that draws `shape`; no collider: dressing only.
GameObject& addShape(engine::World& w, const ShapeDef& d);

/// Colours a little lighter (t > 0) or darker (t < 0), for the faces of one surface that
/// should not all read the same.
Color shade(Color c, float t);

} // namespace app::kit
