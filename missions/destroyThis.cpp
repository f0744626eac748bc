/*
 * Schedules its object's removal once, when the behaviour starts.
 */
#include "missions/destroyThis.h"

#include "engine/core/World.h"

namespace {

constexpr float kLifetime = 6;

} // namespace

void destroyThis::start() {
    engine::destroy(gameObject(), kLifetime);
}
