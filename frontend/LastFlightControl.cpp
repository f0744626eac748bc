/*
 * Shows or hides the two replay buttons and starts the flight behind each. refresh() runs at the
 * start and on every frame: it asks the platform each time about the last flight, but about a best
 * flight only when the selected mission changes. The operations pass the request on to the
 * platform.
 */
#include "frontend/LastFlightControl.h"

#include "engine/platform/Platform.h"
#include "frontend/Menu_Manager.h"

void LastFlightControl::start() {
    refresh();
}

void LastFlightControl::update() {
    refresh();
}

int LastFlightControl::selected() const {
    engine::GameObject* m = menuManager.get();
    const Menu_Manager* mm = m ? m->get<Menu_Manager>() : nullptr;
    // 0 stands for no mission: it fails the range checks below, so no best flight is asked about
    // or played.
    return mm ? mm->level_number : 0;
}

void LastFlightControl::refresh() {
    if (engine::GameObject* b = replayButton.get()) {
        const bool kept = engine::Platform::lastFlightKept();
        if (b->activeSelf() != kept) b->setActive(kept);
    }
    if (engine::GameObject* b = watchBestButton.get()) {
        // Flights are kept as a mission ends, never while this menu runs: one answer for
        // each mission selected is enough.
        const int mission = selected();
        if (mission != bestAskedFor_) {
            bestAskedFor_ = mission;
            // The last entry, number kMissions, is never flown, so only 1 to kMissions - 1 can
            // have a best flight.
            bestKept_ = mission >= 1 && mission < Menu_Manager::kMissions &&
                        engine::Platform::bestFlightKept(mission);
        }
        if (b->activeSelf() != bestKept_) b->setActive(bestKept_);
    }
}

void LastFlightControl::replayLastFlight() {
    engine::Platform::replayLastFlight();
}

void LastFlightControl::watchBestFlight() {
    const int mission = selected();
    if (mission >= 1 && mission < Menu_Manager::kMissions) engine::Platform::watchBestFlight(mission);
}

void LastFlightControl::fields(engine::Fields& f) {
    f("replayButton", replayButton);
    f("watchBestButton", watchBestButton);
    f("menuManager", menuManager);
}

void LastFlightControl::operations(engine::Operations& o) {
    o("replayLastFlight", [this] { replayLastFlight(); });
    o("watchBestFlight", [this] { watchBestFlight(); });
}
