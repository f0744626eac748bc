#include "app/WindowLoop.h"

#include "app/LastFlight.h"
#include "app/LinkHooks.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/WindowReplay.h"
#include "engine/audio/Audio.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/Window.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/Ui.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace app {

int runWindowLoop(const Options& o, const WindowDriver* driver) {
    engine::gl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.samples = o.msaa;
    wo.assetDir = engine::assetDir();
    const ReplayHeader replay = o.script.empty() ? ReplayHeader{} : peekReplay(o);
    if (replay.isReplay && !o.sizeSet && replay.width > 0) {
        // The same layout as when it was recorded.
        wo.width = replay.width;
        wo.height = replay.height;
    }
    // A replay plays only its own input, and a scripted recording only the script's.
    wo.ignoreInput = replay.isReplay || (!o.script.empty() && !o.record.empty());
    // Live play runs at a fixed step of 1/60 s, as its recordings replay.
    wo.inputStep = ScenarioRunner::kFrameTime;
    auto window = engine::gl::Window::create(wo);
    if (!window) {
        std::cerr << "vantorel: no window could be opened (no display?); run with --headless\n";
        return 1;
    }
    installLinkHooks(*window);
    struct Uninstall {
        ~Uninstall() {
            engine::Platform::openUrlHook = nullptr;
            engine::Platform::clipboardHook = nullptr;
        }
    } uninstall;
    bool shotTaken = false;
    auto maybeShoot = [&](double now) {
        if (shotTaken || o.screenshot.empty() || o.screenshotAt < 0 || now < o.screenshotAt) return;
        shotTaken = true;
        if (!window->saveScreenshot(o.screenshot))
            std::cerr << "vantorel: could not write " << o.screenshot << "\n";
    };

    if (!o.script.empty()) {
        engine::Clock::freezeAtMachineTime();
        Game game(o, engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio"));
        ScenarioRunner runner(game, std::cout);
        ReplayInWindow viewer{*window, game, runner, false, maybeShoot};
        if (replay.isReplay)
            viewer.attach();
        else
            runner.afterFrame = [&] {
                window->processEvents();
                window->draw(game.world());
                maybeShoot(engine::Time::unscaledTime);
                window->swap();
            };
        if (!runner.loadScript(o)) return 2;
        std::unique_ptr<Recorder> recorder;
        if (!startRecording(o, false, recorder)) return 2;
        runner.recorder = recorder.get();
        int rc = runner.run();
        if (!o.screenshot.empty() && !shotTaken) {
            window->draw(game.world());
            if (!window->saveScreenshot(o.screenshot))
                std::cerr << "vantorel: could not write " << o.screenshot << "\n";
            window->swap();
        }
        return finishSession(game, o, recorder.get(), rc);
    }

    if (!o.screenshot.empty() && o.screenshotAt < 0) {
        std::cerr << "vantorel: --screenshot without --script needs --at SECONDS\n";
        return 2;
    }
    // Live play. A session recorded whole (--record) keeps no flights of its own.
    LiveSession live(
        o, [] { return engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio"); },
        lastFlightPath(o.prefs), o.record.empty());
    if (!live.start()) return 2;
    auto events = [&] {
        if (!window->processEvents()) return false;
        // Focus and minimise are the desktop's background and foreground for the ads.
        if (window->focusLost()) {
            live.input("input focus lost");
            pauseOnFocusLoss(live.game().world());
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Background);
        }
        if (window->focusGained()) {
            live.input("input focus gained");
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Foreground);
        }
        return true;
    };
    // The game steps at 60 a second whatever the display's rate; a frame is drawn after
    // the steps that were due. A game that falls far behind drops the time it lost.
    using clock = std::chrono::steady_clock;
    const auto stepTime = std::chrono::microseconds(1000000 / 60);
    auto nextStep = clock::now();
    double shown = 0;
    int noticeSteps = 0; // SHARE's line stays this many steps
    for (bool open = true; open;) {
        int due = 0;
        for (auto now = clock::now(); nextStep <= now && due < 4; nextStep += stepTime) ++due;
        if (clock::now() - nextStep > std::chrono::milliseconds(250)) nextStep = clock::now();
        if (due == 0) {
            std::this_thread::sleep_until(nextStep);
            continue;
        }
        for (int i = 0; i < due && open; ++i) {
            open = live.step(events);
            shown += ScenarioRunner::kFrameTime;
            if (open && driver && driver->afterStep) driver->afterStep(*window, live);
            if (open && engine::Platform::takeShareRequest()) {
                window->setOverlay({noticeLine(window->width(), window->height(),
                                               shareFlightFile(live.shareableFlight(), o, *window))});
                noticeSteps = 5 * 60;
            }
            if (noticeSteps > 0 && --noticeSteps == 0) window->setOverlay({});
            if (open && live.takeReplayRequest()) {
                open = watchLastFlight(*window, live, o, driver);
                nextStep = clock::now();
            }
        }
        if (!open) break;
        window->draw(live.game().world());
        maybeShoot(shown);
        window->swap();
        // A picture asked for on the command line is the session's purpose: it ends there.
        if (shotTaken) break;
    }
    return live.finish();
}

} // namespace app
