// The approach-path lights beside the touchdown point: four lamps in a row, each white
// when the aircraft is seen above its own angle over the touchdown point and red below
// it. The angles step up from the outer lamp to the inner one around the path angle, so
// on the path two show white and two red; more white is high, more red is low.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <vector>

class ApproachLights : public engine::Behaviour {
    ENGINE_COMPONENT(ApproachLights)
public:
    // ---- fields, in declaration order ----
    engine::ObjectRef aircraft;
    /// The lamps, outer first; each draws with the first mesh renderer on its object.
    std::vector<engine::ObjectRef> lamps;
    /// Where the wheels should meet the runway.
    engine::Vec3 touchdown{};
    /// The glide path's angle above the runway, degrees, and the step between two lamps.
    float pathAngle = 3.5f;
    float lampStep = 0.67f;
    /// The aircraft's angle above the touchdown point, degrees, and how many lamps show white.
    float elevation = 0;
    int32_t whiteCount = 0;

    static const engine::Color kWhite;
    static const engine::Color kRed;

    /// Lamp `i`'s angle: below it that lamp shows red.
    float lampAngle(size_t i) const;

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;
};
