/*
 * Lays out the one-line notice, writes a flight to a file for sharing, and replays a kept flight
 * in a second game while the player's own is away. Sharing turns each outcome into a line of text
 * that its caller shows, in live play and in the viewer alike. Watching takes the flight's text
 * from the live session, leaves that session, runs the replay until it ends or is stopped, and
 * then brings the session back.
 */
#include "app/WindowReplay.h"

#include "app/LastFlight.h"
#include "app/SharedFlight.h"
#include "app/SteppedReplay.h"
#include "app/scenes/GhostKit.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

namespace app {

namespace fs = std::filesystem;

engine::gl::OverlayButton noticeLine(int width, int height, const std::string& text) {
    engine::gl::OverlayButton b;
    // The height caps the width on wide windows: 1920x1080 gives min(1536, 1620) = 1536 and x =
    // 192, while 2560x1080 gives min(2048, 1620) = 1620 and x = 470.
    b.w = std::min(static_cast<float>(width) * 0.8f, static_cast<float>(height) * 1.5f);
    b.h = static_cast<float>(height) * 0.055f;
    b.x = (static_cast<float>(width) - b.w) / 2;
    b.y = static_cast<float>(height) * 0.11f;
    b.label = text;
    return b;
}

std::string shareFlightFile(const std::string& flight, const Options& o, engine::gl::Window& window) {
    if (flight.empty()) return "This flight was too long to keep, so it cannot be shared";
    const std::string packed = packFlight(flight);
    if (packed.empty()) return "This flight is too large to share";
    const std::string keep = lastFlightPath(o.prefs);
    const std::string dir = keep.empty() ? std::string(".") : fs::path(keep).parent_path().string();
    std::string error;
    const std::string path = writeFlightFile(dir, packed, std::time(nullptr), error);
    if (path.empty()) {
        engine::Log::warning("The flight could not be shared: " + error);
        return "The flight could not be saved to share it";
    }
    // The folder may be just ".", so the path is made absolute to still hold when pasted outside
    // this working folder.
    const std::string full = fs::absolute(path).lexically_normal().string();
    const bool copied = window.copyToClipboard(full);
    engine::Log::info("Shared the flight as " + full + " (" + std::to_string(packed.size()) + " bytes)");
    const std::string name = fs::path(full).filename().string();
    return copied ? "Saved as " + name + ": its path is on the clipboard"
                  : "Saved as " + name + " beside the saved progress";
}

/// The kept flight asked for (the last, or a mission's best), from the menu, in a game of
/// its own; the player's game is left before and started again at the menu (the level
/// selection from a best) after. False: the window was closed meanwhile.
bool watchLastFlight(engine::gl::Window& window, LiveSession& live, const Options& o,
                     const WindowDriver* driver) {
    // Taken before leave(), so the replay and its SHARE button work from a copy of their own.
    const std::string text = live.flightText(live.requestedFlight());
    const int mission = live.requestedMission();
    window.setIgnoreInput(true);
    live.leave();
    bool closed = false;
    {
        // Declared before the game, so it outlives it; both end with this block, before comeBack()
        // runs.
        const mission::NoGhostWhileWatching watching;
        Game game(watchOptions(o, "last flight"),
                  engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio"));
        std::ostringstream out;
        ScenarioRunner runner(game, out);
        std::istringstream in(text);
        if (!runner.load(in, "the last flight")) {
            engine::Log::warning("The last flight cannot be replayed: " + out.str());
            engine::Platform::showNotice("The last flight cannot be replayed");
        } else {
            ReplayInWindow viewer{window, game, runner, true, nullptr};
            viewer.onShare = [&] { return shareFlightFile(text, o, window); };
            viewer.attach();
            if (driver && driver->afterReplayFrame) {
                // Copied by value because afterFrame is replaced next; a reference to it would
                // make the new function call itself.
                auto viewed = runner.afterFrame;
                runner.afterFrame = [&, viewed] {
                    viewed();
                    driver->afterReplayFrame(window, game);
                };
            }
            const int rc = runner.run();
            // BACK and closing the window both set stopRequested here; only closing sets this too.
            closed = viewer.closed;
            // The overlay belongs to the window, which outlives the viewer, so its buttons would
            // otherwise stay on screen.
            viewer.clearOverlay();
            // A replay stopped early has no end state to compare, so no verdict is logged.
            if (!runner.stopRequested)
                engine::Log::info(rc == 0 ? "The last flight replayed to the state it ended in"
                                          : "The last flight did not replay alike: " + out.str());
        }
        window.setIgnoreInput(false);
    }
    // Stopped by a signal: the player's game was saved as it was left.
    if (engine::Platform::stopSignal()) return false;
    live.comeBack(mission);
    // The replay set the screen it was recorded on; the window's own size holds again.
    engine::Screen::width = window.width();
    engine::Screen::height = window.height();
    return !closed;
}

} // namespace app
