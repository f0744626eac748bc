// The main menu's "Replay last flight" control: shown while the window build keeps a
// flight to watch (never headless, nor before the first mission), and when used, the app
// plays that flight in its replay viewer and comes back to this menu.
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

    // ---- operations ----
    void replayLastFlight();

    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

private:
    void refresh();
};
