#include "app/WindowLoop.h"

#include "app/LastFlight.h"
#include "app/Replay.h"
#include "app/Runner.h"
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

namespace {

// The hosts of the links the menu's settings carry (share, more games, privacy policy):
// nothing else is handed to the browser.
const std::vector<std::string> kLinkHosts = {"vantorel.example.com"};

void installDesktopHooks(engine::gl::Window& window) {
    engine::Platform::openUrlHook = [&window](const std::string& url) {
        if (!engine::Platform::linkAllowed(url, kLinkHosts)) {
            engine::Log::warning("Refused to open a link to a host the game does not know: " + url);
            return false;
        }
        return window.openUrl(url);
    };
    engine::Platform::clipboardHook = [&window](std::string_view text) {
        if (window.copyToClipboard(std::string(text)))
            engine::Platform::showNotice("Copied to the clipboard");
    };
}

/// Plays `runner`'s replay in the window at the viewer's pace: the viewer's keys and
/// buttons are read from the window and never given to the game. With `withBack`, Escape
/// or the BACK button leaves the replay where it is (it is watched from the menu).
/// Closing the window runs the rest of the replay undrawn, to its digest; `closed` says so.
struct ReplayInWindow {
    ReplayInWindow(engine::gl::Window& w, Game& g, ScenarioRunner& r, bool back,
                   std::function<void(double)> shot)
        : window(w), game(g), runner(r), withBack(back), afterDraw(std::move(shot)) {}
    engine::gl::Window& window;
    Game& game;
    ScenarioRunner& runner;
    bool withBack = false;
    std::function<void(double)> afterDraw;
    bool closed = false;

    void attach() {
        using clock = std::chrono::steady_clock;
        paceFrom_ = clock::now();
        runner.afterFrame = [this] {
            // Once the window is closed the replay runs to its end undrawn, to its digest.
            if (closed || runner.stopRequested) return;
            poll();
            if (!viewer_.frameDone()) return;
            drawFrame();
            waitFrame();
            while (viewer_.holding() && !closed && !runner.stopRequested) {
                poll();
                drawFrame();
                waitFrame();
            }
        };
    }
    void clearOverlay() { window.setOverlay({}); }

private:
    // The buttons, left to right, and the key each one stands for.
    static constexpr char kButtonKeys[] = {'1', '2', '4', 'p', '.', '\x1b'};
    ReplayViewer viewer_;
    std::vector<engine::gl::OverlayButton> overlay_;
    std::chrono::steady_clock::time_point paceFrom_;

    void drawFrame() {
        window.draw(game.world());
        if (afterDraw) afterDraw(engine::Time::unscaledTime); // reads the frame just drawn, before the swap
        window.swap();
    }
    void poll() {
        if (!window.processEvents()) closed = true;
        for (char k : window.takeViewerKeys()) viewer_.command(k);
        engine::Vec2 p;
        while (window.takeViewerClick(p))
            for (size_t i = 0; i < overlay_.size(); ++i) {
                const auto& b = overlay_[i];
                if (p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h)
                    viewer_.command(kButtonKeys[i]);
            }
        if (withBack && viewer_.back()) runner.stopRequested = true;
        const float h = 44, w = 76, gap = 8;
        const char* labels[] = {"1x", "2x", "4x", viewer_.paused() ? "play" : "pause", "step", "back"};
        const bool lit[] = {
            viewer_.speed() == 1, viewer_.speed() == 2, viewer_.speed() == 4, viewer_.paused(), false, false};
        const size_t n = withBack ? 6 : 5;
        overlay_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            overlay_[i].x = gap + static_cast<float>(i) * (w + gap);
            overlay_[i].y = static_cast<float>(window.height()) - h - gap;
            overlay_[i].w = w;
            overlay_[i].h = h;
            overlay_[i].label = labels[i];
            overlay_[i].lit = lit[i];
        }
        window.setOverlay(overlay_);
    }
    void waitFrame() {
        using clock = std::chrono::steady_clock;
        // One drawn frame each 1/60 s: at 2x and 4x two and four game frames go by.
        paceFrom_ += std::chrono::microseconds(1000000 / 60);
        const auto now = clock::now();
        if (paceFrom_ < now - std::chrono::milliseconds(100)) paceFrom_ = now; // fell behind: do not race
        if (now < paceFrom_) std::this_thread::sleep_until(paceFrom_);
    }
};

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
    live.comeBack();
    // The replay set the screen it was recorded on; the window's own size holds again.
    engine::Screen::width = window.width();
    engine::Screen::height = window.height();
    return !closed;
}

} // namespace

int runWindowLoop(const Options& o, const WindowDriver* driver) {
    engine::gl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.assetDir = engine::assetDir();
    const ReplayHeader replay = o.script.empty() ? ReplayHeader{} : peekReplay(o.script);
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
    installDesktopHooks(*window);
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
        if (!runner.loadFile(o.script)) return 2;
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
            if (open && live.takeReplayRequest()) {
                open = watchLastFlight(*window, live, o, driver);
                nextStep = clock::now();
            }
        }
        if (!open) break;
        window->draw(live.game().world());
        maybeShoot(shown);
        window->swap();
    }
    return live.finish();
}

} // namespace app
