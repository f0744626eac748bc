// The cockpit yoke model: follows the published stick position.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class Yoke : public engine::Behaviour {
    ENGINE_COMPONENT(Yoke)
public:
    float MaxPitchTranslationMeters = 0.3f;
    float MaxRollDeflectionDegrees = 30;
    // Only the direction counts: start scales it to length 1, so the 0.3 here does not shorten the
    // travel.
    engine::Vec3 PitchAxis{0, 0.3f, 0};
    engine::Vec3 RollAxis{0, 0, 1};

    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;

private:
    // The resting pose, read once in start; update offsets from it.
    engine::Vec3 InitialPosition{};
    engine::Quat InitialRotation{};
    float roll = 0;
    float pitch = 0;
};
