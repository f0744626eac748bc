#include "cameras/SmoothFollowBB1.h"

using engine::Vec3;

namespace {
// The lead camera looks up at the aircraft from below its flight path.
constexpr Vec3 kBelow{0, -7, 0};
} // namespace

void SmoothFollowBB1::lateUpdate() {
    if (!target) return;
    const engine::Transform& t = target->transform();
    const Vec3 p = t.position();
    transform().setPosition(p + t.forward().normalized() * static_cast<float>(distance) + kBelow);
    transform().lookAt(p);
}

void SmoothFollowBB1::fields(engine::Fields& f) {
    f("target", target);
    f("distance", distance);
}
