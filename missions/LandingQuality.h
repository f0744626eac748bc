// How the landing went, on the complete dialogue: the sink rate of the landing's
// touchdowns and how far from the runway's centreline the wheels met it, with a
// word for it (smooth, firm or hard). Shown only; the reward does not depend on it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

class FlightReadouts;

class LandingQuality : public engine::Behaviour {
    ENGINE_COMPONENT(LandingQuality)
public:
    // ---- fields, in declaration order ----
    engine::Handle<FlightReadouts> readouts;
    /// A point on the destination runway's centreline and the line's direction.
    engine::Vec3 centreLine{};
    engine::Vec3 centreAxis{0, 0, 1};
    /// The complete dialogue's line for it.
    engine::Handle<engine::Text> qualityText;
    /// The landing's touchdowns (since the aircraft was last well above the runway): the
    /// hardest sink rate among them (units per second, positive down), the first one's
    /// distance from the centreline, and how many there were, bounces included.
    float touchdownSink = 0;
    float centreOffset = 0;
    int32_t touchdowns = 0;

    /// "SMOOTH", "FIRM" or "HARD" for a touchdown sinking at `sink`.
    static const char* wordFor(float sink);

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    bool airborne_ = false;
    bool written_ = false;
};
