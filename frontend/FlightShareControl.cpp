/*
 * Offers the operation shareFlight, which hands the sharing straight to the platform.
 */
#include "frontend/FlightShareControl.h"

#include "engine/platform/Platform.h"

void FlightShareControl::shareFlight() {
    engine::Platform::shareFlight();
}

void FlightShareControl::operations(engine::Operations& o) {
    o("shareFlight", [this] { shareFlight(); });
}
