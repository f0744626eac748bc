/*
 * Flips one flag on a repeating timer and gives the two mesh renderers opposite states.
 */
#include "missions/animateArrow.h"

namespace {

// Scaled seconds per frame of the arrow.
constexpr float kFrameTime = 0.7f;

} // namespace

void animateArrow::start() {
    // Nothing is drawn differently until the first flip, 0.7 s after start.
    invokeRepeating(&animateArrow::flip, kFrameTime, kFrameTime);
}

void animateArrow::flip() {
    isActive = !isActive;
    if (engine::MeshRenderer* a = Arrow1.get()) a->setEnabled(isActive);
    if (engine::MeshRenderer* b = Arrow2.get()) b->setEnabled(!isActive);
}

void animateArrow::fields(engine::Fields& f) {
    f("Arrow1", Arrow1);
    f("Arrow2", Arrow2);
    f("isActive", isActive);
}
