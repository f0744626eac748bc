/*
 * Rebuilds the camera's pose from the target's alone, carrying nothing over between frames.
 */
#include "cameras/SmoothFollowBB.h"

using engine::Vec3;

void SmoothFollowBB::lateUpdate() {
    if (!target) return;
    const engine::Transform& t = target->transform();
    const Vec3 f = t.forward().normalized();
    const Vec3 p = t.position();
    // The offset is subtracted, so a negative RotationY raises the camera: -3 puts it 3 units
    // higher.
    transform().setPosition(p - (f * static_cast<float>(distance) + Vec3{RotationX, RotationY, RotationZ}));
    transform().lookAt(p);
}

void SmoothFollowBB::fields(engine::Fields& f) {
    f("target", target);
    f("distance", distance);
    f("RotationX", RotationX);
    f("RotationY", RotationY);
    f("RotationZ", RotationZ);
}
