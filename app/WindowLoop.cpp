#include "app/WindowLoop.h"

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

#include <chrono>
#include <fstream>
#include <iostream>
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

} // namespace

int runWindowLoop(const Options& o) {
    engine::gl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.samples = o.msaa;
    wo.assetDir = engine::assetDir();
    const ReplayHeader replay = o.script.empty() ? ReplayHeader{} : peekReplay(o.script);
    if (replay.isReplay && !o.sizeSet && replay.width > 0) {
        // The same layout as when it was recorded.
        wo.width = replay.width;
        wo.height = replay.height;
    }
    // A replay plays only its own input, and a scripted recording only the script's.
    wo.ignoreInput = replay.isReplay || (!o.script.empty() && !o.record.empty());
    if (!o.record.empty()) wo.inputStep = ScenarioRunner::kFrameTime;
    auto window = engine::gl::Window::create(wo);
    if (!window) {
        std::cerr << "vantorel: no window could be opened (no display?); run with --headless\n";
        return 1;
    }
    Game game(o, engine::gl::makeOpenAlDevice(engine::assetDir() + "/audio"));
    installDesktopHooks(*window);
    struct Uninstall {
        ~Uninstall() {
            engine::Platform::openUrlHook = nullptr;
            engine::Platform::clipboardHook = nullptr;
        }
    } uninstall;
    bool shotTaken = false;
    double started = 0;
    auto maybeShoot = [&](double now) {
        if (shotTaken || o.screenshot.empty() || o.screenshotAt < 0 || now < o.screenshotAt) return;
        shotTaken = true;
        if (!window->saveScreenshot(o.screenshot))
            std::cerr << "vantorel: could not write " << o.screenshot << "\n";
    };

    if (!o.script.empty()) {
        engine::Clock::freezeAtMachineTime();
        ScenarioRunner runner(game, std::cout);
        ReplayViewer viewer;
        std::vector<engine::gl::OverlayButton> overlay;
        bool closed = false;
        using clock = std::chrono::steady_clock;
        auto paceFrom = clock::now();
        auto drawFrame = [&] {
            window->draw(game.world());
            maybeShoot(engine::Time::unscaledTime); // reads the frame just drawn, before the swap
            window->swap();
        };
        // The viewer's keys and buttons: read from the window, never given to the game.
        // The buttons, left to right, and the key each one stands for.
        static constexpr char kButtonKeys[] = {'1', '2', '4', 'p', '.'};
        auto pollViewer = [&] {
            if (!window->processEvents()) closed = true;
            for (char k : window->takeViewerKeys()) viewer.command(k);
            engine::Vec2 p;
            while (window->takeViewerClick(p))
                for (size_t i = 0; i < overlay.size(); ++i) {
                    const auto& b = overlay[i];
                    if (p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h)
                        viewer.command(kButtonKeys[i]);
                }
            const float h = 44, w = 76, gap = 8;
            const char* labels[] = {"1x", "2x", "4x", viewer.paused() ? "play" : "pause", "step"};
            const bool lit[] = {viewer.speed() == 1, viewer.speed() == 2, viewer.speed() == 4,
                                viewer.paused(), false};
            overlay.resize(5);
            for (int i = 0; i < 5; ++i) {
                overlay[i].x = gap + static_cast<float>(i) * (w + gap);
                overlay[i].y = static_cast<float>(window->height()) - h - gap;
                overlay[i].w = w;
                overlay[i].h = h;
                overlay[i].label = labels[i];
                overlay[i].lit = lit[i];
            }
            window->setOverlay(overlay);
        };
        auto waitFrame = [&] {
            // One drawn frame each 1/60 s: at 2x and 4x two and four game frames go by.
            paceFrom += std::chrono::microseconds(1000000 / 60);
            const auto now = clock::now();
            if (paceFrom < now - std::chrono::milliseconds(100)) paceFrom = now; // fell behind: do not race
            if (now < paceFrom) std::this_thread::sleep_until(paceFrom);
        };
        runner.afterFrame = [&] {
            if (!replay.isReplay) {
                window->processEvents();
                drawFrame();
                return;
            }
            // Once the window is closed the replay runs to its end undrawn, to its digest.
            if (closed) return;
            pollViewer();
            if (!viewer.frameDone()) return;
            drawFrame();
            waitFrame();
            while (viewer.holding() && !closed) {
                pollViewer();
                drawFrame();
                waitFrame();
            }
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

    // A recorded session runs at a fixed step on a clock that moves only with the frames,
    // as its replay will.
    if (!o.record.empty()) engine::Clock::freezeAtMachineTime();
    std::unique_ptr<Recorder> recorder;
    if (!startRecording(o, true, recorder)) return 2;
    game.loadFirstScene(0);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    started = 0;
    for (;;) {
        engine::InputFeed::beginFrame();
        if (!window->processEvents()) break;
        // Focus and minimise are the desktop's background and foreground for the ads.
        if (window->focusLost()) {
            if (recorder) recorder->input("input focus lost");
            pauseOnFocusLoss(game.world());
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Background);
        }
        if (window->focusGained()) {
            if (recorder) recorder->input("input focus gained");
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Foreground);
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (recorder) dt = ScenarioRunner::kFrameTime;
        game.frame(dt);
        if (recorder) {
            engine::Clock::tick(dt);
            recorder->frameDone();
        }
        window->draw(game.world());
        maybeShoot(engine::Time::unscaledTime - started);
        window->swap();
        if (engine::Platform::quitRequested()) break;
        int fps = engine::Time::targetFrameRate > 0 ? engine::Time::targetFrameRate : 60;
        auto frameEnd = now + std::chrono::microseconds(1000000 / fps);
        if (clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
    }
    return finishSession(game, o, recorder.get(), 0);
}

} // namespace app
