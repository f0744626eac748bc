// Live play as the window runs it, for the app tests that fly a mission from the menu:
// fixed steps with input through the device layer, a click as the window gives it, and
// commands that read or tap the game between steps. Each test has a store of its own.
#pragma once

#include "app/App.h"
#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace apptest {

/// Runs commands that read or tap the game between steps (never inside a flight: taps
/// are not device input); the runner's exit code, its output in `out`.
inline int script(app::Game& game, const std::string& text, std::string* out = nullptr) {
    std::ostringstream o;
    app::ScenarioRunner r(game, o);
    std::istringstream in(text);
    const int rc = r.load(in, "check") ? r.run() : 2;
    if (out) *out = o.str();
    return rc;
}

/// The shown object of that name (several dialogues carry a MENU button).
inline engine::GameObject* shown(engine::World& w, const char* name) {
    for (const auto& o : w.objects())
        if (o && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

/// A fixture with the options of a live game on a store in the test's own folder, no ads in
/// the way of the clicks.
class LivePlay : public InTempFolder {
protected:
    explicit LivePlay(std::string prefix) : InTempFolder(std::move(prefix)) {}
    void SetUp() override {
        InTempFolder::SetUp();
        if (HasFatalFailure()) return;
        o.prefs = (dir / "progress.db").string();
        o.ads = "fill=0";
    }

    /// Steps as the window runs them; `input` feeds the device events of step i.
    void steps(app::LiveSession& live, int n, const std::function<void(int)>& input = {}) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(live.step([&] {
                if (input) input(i);
                engine::DeviceInput::frame(app::ScenarioRunner::kFrameTime); // as the window's events do
                return true;
            }));
    }
    /// A left click on a shown button, as the window gives it: down, then up a step later.
    void click(app::LiveSession& live, const char* name) {
        engine::GameObject* b = shown(live.game().world(), name);
        ASSERT_TRUE(b) << name;
        const engine::Vec2 at =
            engine::Screen::toPixels(b->get<engine::RectTransform>()->canvasRect().center());
        steps(live, 1, [&](int) {
            engine::DeviceInput::mouse(at, true);
            engine::DeviceInput::pointer(0, engine::TouchPhase::Began, at);
        });
        steps(live, 2, [&](int i) {
            if (i == 0) {
                engine::DeviceInput::pointer(0, engine::TouchPhase::Ended, at);
                engine::DeviceInput::mouse(at, false);
            }
        });
    }

    /// From the main menu into mission 1 as a player taps it (`taps`: another way there),
    /// stepped until the flight is under way.
    static constexpr const char* kPlayMission1 = "tap play\nwait 0.2\ntap select_to_level\ntap start\n";
    void startMission(app::LiveSession& live, const char* taps = kPlayMission1) {
        std::string out;
        ASSERT_EQ(script(live.game(), taps, &out), 0) << out;
        for (int i = 0; i < 600 && !live.flying(); ++i) steps(live, 1);
        ASSERT_TRUE(live.flying());
    }
    /// MENU on the dialogue shown (the pause, or the mission's end), stepped until the flight
    /// is over and kept.
    void leaveMission(app::LiveSession& live) {
        ASSERT_NO_FATAL_FAILURE(click(live, "onMenuClick"));
        for (int i = 0; i < 600 && live.flying(); ++i) steps(live, 1);
        ASSERT_FALSE(live.flying());
    }

    app::Options o;
};

} // namespace apptest
