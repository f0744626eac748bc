/*
 * Asks the platform at start and again on every update whether a flight is kept, and matches the
 * button to the answer.
 */
#include "frontend/LastFlightControl.h"

#include "engine/platform/Platform.h"

void LastFlightControl::start() {
    refresh();
}

void LastFlightControl::update() {
    refresh();
}

void LastFlightControl::refresh() {
    engine::GameObject* b = replayButton.get();
    if (!b) return;
    const bool kept = engine::Platform::lastFlightKept();
    // The comparison limits setActive to real changes, although this runs every frame.
    if (b->activeSelf() != kept) b->setActive(kept);
}

void LastFlightControl::replayLastFlight() {
    engine::Platform::replayLastFlight();
}

void LastFlightControl::fields(engine::Fields& f) {
    f("replayButton", replayButton);
}

void LastFlightControl::operations(engine::Operations& o) {
    o("replayLastFlight", [this] { replayLastFlight(); });
}
