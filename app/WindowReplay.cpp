#include "app/WindowReplay.h"

#include "app/LastFlight.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

#include <sstream>
#include <thread>

namespace app {

/// The kept flight, from the menu, in a game of its own; the player's game is left before
/// and started again at the menu after. False: the window was closed meanwhile.
bool watchLastFlight(engine::gl::Window& window, LiveSession& live, const Options& o,
                     const WindowDriver* driver) {
    const std::string text = live.keptFlight();
    window.setIgnoreInput(true);
    live.leave();
    bool closed = false;
    {
        Options ro = o;
        ro.prefs = ":memory:";
        ro.script = "last flight";
        ro.record.clear();
        ro.seedSet = false;
        Game game(ro, engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio"));
        std::ostringstream out;
        ScenarioRunner runner(game, out);
        std::istringstream in(text);
        if (!runner.load(in, "the last flight")) {
            engine::Log::warning("The last flight cannot be replayed: " + out.str());
            engine::Platform::showNotice("The last flight cannot be replayed");
        } else {
            ReplayInWindow viewer{window, game, runner, true, nullptr};
            viewer.attach();
            if (driver && driver->afterReplayFrame) {
                auto viewed = runner.afterFrame;
                runner.afterFrame = [&, viewed] {
                    viewed();
                    driver->afterReplayFrame(window, game);
                };
            }
            const int rc = runner.run();
            closed = viewer.closed;
            viewer.clearOverlay();
            if (!runner.stopRequested)
                engine::Log::info(rc == 0 ? "The last flight replayed to the state it ended in"
                                          : "The last flight did not replay alike: " + out.str());
        }
        window.setIgnoreInput(false);
    }
    // Stopped by a signal: the player's game was saved as it was left.
    if (engine::Platform::stopSignal()) return false;
    live.comeBack();
    // The replay set the screen it was recorded on; the window's own size holds again.
    engine::Screen::width = window.width();
    engine::Screen::height = window.height();
    return !closed;
}

} // namespace app
