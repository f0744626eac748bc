/*
 * Applies the shared stick value directly, without frame time, so speed depends on how often the
 * registered operation is called.
 */
#include "missions/staring_rotation.h"

#include "aircraft/Aircraft_Handle.h"

void staring_rotation::staring_movement() {
    const engine::Vec2 stick = Aircraft_Handle::position;
    engine::Transform& t = transform();
    t.rotate({0, 0, -stick.x});
    t.translate({0, 0, stick.y});
}

void staring_rotation::operations(engine::Operations& o) {
    o("staring_movement", [this] { staring_movement(); });
}
