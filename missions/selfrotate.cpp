/*
 * Each update adds a z turn scaled by frame time, whatever the frame rate.
 */
#include "missions/selfrotate.h"

#include "engine/core/Time.h"

namespace {

constexpr float kDegreesPerSecond = 30;

} // namespace

void selfrotate::update() {
    transform().rotate({0, 0, engine::Time::deltaTime * kDegreesPerSecond});
}
