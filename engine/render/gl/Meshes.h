// The low-poly shapes every MeshRenderer draws, made in code once per kind.
//
// Each shape fits the unit box [-0.5, 0.5] on every axis and touches it on both sides of
// every axis, so MeshRenderer::size is the shape's extent in object units. Triangles are
// flat-shaded (one face normal per corner) for the faceted look, and wound so that
// cross(b - a, c - a) points out of the shape. Axes: cylinder, cone and capsule stand
// along y; the ring lies in the x-y plane, so an aircraft flying along z passes through
// it; the plane faces +y. The capsule's ends are half as tall as they are wide, so a
// size of (d, 2d, d) gives round ends.
#pragma once

#include "engine/render/Render.h"

#include <vector>

namespace engine::gl {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
};

/// Three vertices per triangle.
std::vector<MeshVertex> buildMesh(MeshKind kind);

/// A version of a shape for when it is small on screen: fewer faces round a curve, or of a
/// thin box only its two wide faces. Drawn where the most its outline can move, in pixels,
/// stays under what a screen shows.
struct MeshLevel {
    std::vector<MeshVertex> vertices;
    /// The most its surface can lie from the full shape's, in world units, for the shape
    /// scaled to `extent` (its size along its own three axes).
    float error(Vec3 extent) const;

    enum class Kind { Full, Round, Ball, Slab } kind = Kind::Full;
    float around = 0; ///< Round, Ball: sag of the coarser faces round the curve, of a unit radius
    int axis = 1;     ///< Round: the axis it is round about; Slab: the axis of the faces kept
    std::vector<float> latitudes{}; ///< Ball: ring heights, radians, from the south pole up
};

/// The levels of a shape, the full one first and then ever coarser; a shape without
/// coarser versions has the full one alone.
std::vector<MeshLevel> buildLevels(MeshKind kind);

inline constexpr MeshKind kAllMeshKinds[] = {MeshKind::Box,  MeshKind::Wedge,  MeshKind::Cylinder,
                                             MeshKind::Cone, MeshKind::Sphere, MeshKind::Plane,
                                             MeshKind::Ring, MeshKind::Capsule};

} // namespace engine::gl
