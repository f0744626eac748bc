// SHARE on the mission complete dialogue: the flight just flown, as a file and a link
// (the window and the browser carry it out between frames; headless it is a log line).
// It holds nothing of its own, so a flight and its replay end alike whether or not it was
// used.
#pragma once

#include "engine/core/Behaviour.h"

class FlightShareControl : public engine::Behaviour {
    ENGINE_COMPONENT(FlightShareControl)
public:
    // ---- operations ----
    void shareFlight();

    void operations(engine::Operations& o) override;
};
