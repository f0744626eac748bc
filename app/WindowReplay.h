// The replay viewer in the window: a replay played at the viewer's pace with its buttons
// over the game, and the kept last flight watched from the menu.
#pragma once

#include "app/App.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/WindowLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/Window.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace app {

class LiveSession;

/// A line across the top of the window, over the game and never part of it (the viewer's
/// confirmations, and SHARE's in live play).
engine::gl::OverlayButton noticeLine(int width, int height, const std::string& text);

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
    /// Set: a SHARE button (and the S key) shares the flight watched; it returns the line
    /// the viewer then shows for a few seconds.
    std::function<std::string()> onShare;
    bool closed = false;

    void attach() {
        using clock = std::chrono::steady_clock;
        paceFrom_ = clock::now();
        runner.afterFrame = [this] {
            // Once the window is closed the replay runs to its end undrawn, to its digest.
            if (closed || runner.stopRequested || engine::Platform::stopSignal()) return;
            poll();
            if (!viewer_.frameDone()) return;
            drawFrame();
            waitFrame();
            while (viewer_.holding() && !closed && !runner.stopRequested && !engine::Platform::stopSignal()) {
                poll();
                drawFrame();
                waitFrame();
            }
        };
    }
    void clearOverlay() { window.setOverlay({}); }

private:
    // The buttons, left to right, and the key each one stands for (SHARE only with
    // onShare, BACK only with withBack).
    static constexpr char kButtonKeys[] = {'1', '2', '4', 'p', '.', 's', '\x1b'};
    ReplayViewer viewer_;
    std::vector<engine::gl::OverlayButton> overlay_;
    std::vector<char> keys_;
    std::chrono::steady_clock::time_point paceFrom_;
    std::string notice_;
    std::chrono::steady_clock::time_point noticeUntil_;

    void command(char k) {
        if (k != 's' && k != 'S') {
            viewer_.command(k);
            return;
        }
        if (!onShare) return;
        notice_ = onShare();
        noticeUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    }

    void drawFrame() {
        window.draw(game.world());
        if (afterDraw) afterDraw(engine::Time::unscaledTime); // reads the frame just drawn, before the swap
        window.swap();
    }
    void poll() {
        if (!window.processEvents()) {
            closed = true;
            // Nobody waits for the digest of a flight watched from the menu.
            if (withBack) runner.stopRequested = true;
        }
        for (char k : window.takeViewerKeys()) command(k);
        engine::Vec2 p;
        while (window.takeViewerClick(p))
            for (size_t i = 0; i < keys_.size() && i < overlay_.size(); ++i) {
                const auto& b = overlay_[i];
                if (p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h) command(keys_[i]);
            }
        if (withBack && viewer_.back()) runner.stopRequested = true;
        const char* labels[] = {"1x",   "2x",    "4x",  viewer_.paused() ? "play" : "pause",
                                "step", "share", "back"};
        const bool lit[] = {viewer_.speed() == 1,
                            viewer_.speed() == 2,
                            viewer_.speed() == 4,
                            viewer_.paused(),
                            false,
                            false,
                            false};
        keys_.clear();
        std::vector<size_t> shown;
        for (size_t i = 0; i < std::size(kButtonKeys); ++i) {
            if (kButtonKeys[i] == 's' && !onShare) continue;
            if (kButtonKeys[i] == '\x1b' && !withBack) continue;
            keys_.push_back(kButtonKeys[i]);
            shown.push_back(i);
        }
        const auto row = ReplayViewer::buttonRow(window.width(), window.height(), shown.size());
        overlay_.resize(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            overlay_[i].x = row[i].x;
            overlay_[i].y = row[i].y;
            overlay_[i].w = row[i].w;
            overlay_[i].h = row[i].h;
            overlay_[i].label = labels[shown[i]];
            overlay_[i].lit = lit[shown[i]];
        }
        if (!notice_.empty() && std::chrono::steady_clock::now() < noticeUntil_)
            overlay_.push_back(noticeLine(window.width(), window.height(), notice_));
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

/// SHARE in the window: `flight` packed into a new file beside the save (in the working
/// folder for a store kept in memory), its path copied to the clipboard. Returns the line
/// that tells the player so, or why nothing was written. Nothing of the game is touched
/// (no notice of its own), so a flight shared midway still replays alike.
std::string shareFlightFile(const std::string& flight, const Options& o, engine::gl::Window& window);

/// The kept flight, from the menu, in a game of its own; the player's game is left before
/// and started again at the menu after. False: the window was closed meanwhile.
bool watchLastFlight(engine::gl::Window& window, LiveSession& live, const Options& o,
                     const WindowDriver* driver);

} // namespace app
