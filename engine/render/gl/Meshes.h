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

inline constexpr MeshKind kAllMeshKinds[] = {MeshKind::Box,  MeshKind::Wedge,  MeshKind::Cylinder,
                                             MeshKind::Cone, MeshKind::Sphere, MeshKind::Plane,
                                             MeshKind::Ring, MeshKind::Capsule};

} // namespace engine::gl
