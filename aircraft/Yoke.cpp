/*
 * Eases a slide and a turn toward the stick position each frame and applies both to the pose saved
 * in start, so the offsets do not pile up.
 */
#include "aircraft/Yoke.h"

#include "aircraft/Aircraft_Handle.h"
#include "engine/core/Time.h"

using engine::Lerp;

void Yoke::start() {
    PitchAxis = PitchAxis.normalized();
    RollAxis = RollAxis.normalized();
    InitialPosition = transform().localPosition;
    InitialRotation = transform().localRotation;
}

void Yoke::update() {
    const float dt = engine::Time::deltaTime;
    const engine::Vec2 s = Aircraft_Handle::position;
    // Closes a dt share of the gap: from 0, with s.y at 1, a 0.3 maximum and dt 0.02, pitch
    // becomes 0.006.
    pitch = Lerp(pitch, s.y * MaxPitchTranslationMeters, dt);
    transform().localPosition = InitialPosition + PitchAxis * pitch;
    roll = Lerp(roll, -s.x * MaxRollDeflectionDegrees, dt);
    transform().localRotation = InitialRotation * engine::Quat::axisAngle(RollAxis, roll);
}

void Yoke::fields(engine::Fields& f) {
    f("MaxPitchTranslationMeters", MaxPitchTranslationMeters);
    f("MaxRollDeflectionDegrees", MaxRollDeflectionDegrees);
    f("PitchAxis", PitchAxis);
    f("RollAxis", RollAxis);
    f("InitialPosition", InitialPosition);
    f("roll", roll);
    f("pitch", pitch);
}
