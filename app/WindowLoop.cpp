#include "app/WindowLoop.h"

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

namespace app {

namespace {

/// Losing focus during a mission pauses it, as the pause button does.
void pauseMission(engine::World& w) {
    engine::FieldFinder look("isPause");
    if (auto st = engine::ClassRegistry::find("Game_Manager")) st(look);
    if (const bool* paused = look.as<bool>(); paused && *paused) return;
    for (engine::Behaviour* b : w.behaviours()) {
        if (!b || !b->isActiveAndEnabled() || std::string_view(b->className()) != "Game_Manager") continue;
        engine::OperationFinder ops("onPauseClick");
        b->operations(ops);
        if (ops.fn) ops.fn();
        return;
    }
}

} // namespace

int runWindowLoop(const Options& o) {
    engine::gl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.assetDir = VANTOREL_ASSET_DIR;
    auto window = engine::gl::Window::create(wo);
    if (!window) {
        std::cerr << "vantorel: no window could be opened (no display?); run with --headless\n";
        return 1;
    }
    Game game(o, engine::gl::makeOpenAlDevice(std::string(VANTOREL_ASSET_DIR) + "/audio"));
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
        runner.afterFrame = [&] {
            window->processEvents();
            window->draw(game.world());
            maybeShoot(engine::Time::unscaledTime); // reads the frame just drawn, before the swap
            window->swap();
        };
        if (!runner.loadFile(o.script)) return 2;
        int rc = runner.run();
        if (!o.screenshot.empty() && !shotTaken) {
            window->draw(game.world());
            if (!window->saveScreenshot(o.screenshot))
                std::cerr << "vantorel: could not write " << o.screenshot << "\n";
            window->swap();
        }
        return rc;
    }

    game.loadFirstScene(0);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    started = 0;
    for (;;) {
        engine::InputFeed::beginFrame();
        if (!window->processEvents()) break;
        // Focus and minimise are the desktop's background and foreground for the ads.
        if (window->focusLost()) {
            pauseMission(game.world());
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Background);
        }
        if (window->focusGained())
            engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Foreground);
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        game.frame(dt);
        window->draw(game.world());
        maybeShoot(engine::Time::unscaledTime - started);
        window->swap();
        if (engine::Platform::quitRequested()) break;
        int fps = engine::Time::targetFrameRate > 0 ? engine::Time::targetFrameRate : 60;
        auto frameEnd = now + std::chrono::microseconds(1000000 / fps);
        if (clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
    }
    return 0;
}

} // namespace app
