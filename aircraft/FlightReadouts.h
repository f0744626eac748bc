// The height and climb read-outs beside the speed dial: height above whatever lies under
// the aircraft (a straight-down ray each frame, so hills, roofs and the sea count, not
// just world height), and the vertical speed, smoothed so it reads steadily. Both step
// aside in the cockpit view, where the panel's gauges take over.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

#include <cstdint>

class FlightReadouts : public engine::Behaviour {
    ENGINE_COMPONENT(FlightReadouts)
public:
    // ---- fields, in declaration order ----
    /// The aircraft measured.
    engine::ObjectRef aircraft;
    /// Its cockpit camera: while it is on, the read-outs are hidden.
    engine::Handle<engine::Camera> cockpitCamera;
    /// The two dials, shown and hidden together.
    engine::ObjectRef altimeter, variometer;
    engine::Handle<engine::Text> heightText, climbText;
    /// Height of the wheels above the ground under the aircraft (0 on the runway).
    float heightAboveGround = 0;
    /// Climb rate in units per second, negative descending.
    float verticalSpeed = 0;

    // ---- hooks ----
    void start() override;
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    float lastY_ = 0;
    int32_t shownHeight_ = -1;
    int32_t shownClimb_ = 1 << 30;
};
