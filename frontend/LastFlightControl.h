// The menu's kept flights: the main menu's "Replay last flight" control, shown while the
// game keeps a flight to watch (the window and browser builds; never headless, nor before
// the first mission), and the level selection's "Watch best", shown while the selected
// mission's best-time flight is kept. When used, the app plays that flight in its replay
// viewer and comes back to this menu (to the level selection from a best).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class LastFlightControl : public engine::Behaviour {
    ENGINE_COMPONENT(LastFlightControl)
public:
    // ---- fields ----
    /// The button; it shows only while a flight is kept (one is kept as a mission ends,
    /// after this menu has been built).
    engine::ObjectRef replayButton;
    /// The level selection's button for the selected mission's best flight, and the
    /// object of the menu's Menu_Manager (whose level_number is the selected mission).
    engine::ObjectRef watchBestButton;
    engine::ObjectRef menuManager;

    // ---- operations ----
    void replayLastFlight();
    void watchBestFlight();

    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

private:
    void refresh();
    int selected() const;
    int bestAskedFor_ = -1; ///< the mission last asked about (the answer holds for this menu)
    bool bestKept_ = false;
};
