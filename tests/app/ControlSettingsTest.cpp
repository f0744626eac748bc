// The control settings: chosen in the menu's controls panel, kept in the store across a
// restart of the game, and felt in flight: the sensitivity step sets how far the nose
// goes for the same stick, and invert pitch turns the same stick the other way.
#include "aircraft/HeliController.h"
#include "app/App.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Tilt.h"
#include "engine/platform/Haptics.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ControlSettingsTest : public apptest::InTempFolder {
protected:
    ControlSettingsTest() : InTempFolder("vantorel-controls") {}
    void SetUp() override {
        engine::Log::setEcho(false);
        InTempFolder::SetUp();
    }
    void TearDown() override {
        engine::TouchInput::resetAll();
        engine::TiltInput::reset();
        engine::TiltInput::setAccess(engine::TiltAccess::None);
        engine::Haptics::hook = nullptr;
        InTempFolder::TearDown();
    }

    /// Plays `script` in a fresh game on the store at `prefs`; returns the exit code and
    /// the pitch and bank the chosen aircraft has at the end (0 without one).
    struct Result {
        int code = -1;
        float pitch = 0;
        float bank = 0;
        int32_t gain = 0;
        std::string out;
    };
    Result play(const std::string& script, const std::string& prefs) {
        app::Options o;
        o.prefs = prefs;
        o.script = "test";
        app::Game game(o);
        std::ostringstream out;
        app::ScenarioRunner runner(game, out);
        std::istringstream in(script);
        Result r;
        if (!runner.load(in, "t")) return r;
        r.code = runner.run();
        r.out = out.str();
        if (HeliController* h = HeliController::instance.get()) {
            r.pitch = engine::DeltaAngle(0, h->rot.x);
            r.bank = engine::DeltaAngle(0, h->rot.z);
            r.gain = h->bend_yAxis;
        }
        return r;
    }
    std::string store() const { return (dir / "progress.db").string(); }

    // The same flight every time: the flying start, two seconds of full nose-down stick.
    static constexpr const char* kFlight = "scene Level1\n"
                                           "slider Throttle 0.8\n"
                                           "wait 1\n"
                                           "axis Vertical 1\n"
                                           "wait 2\n";
};

TEST_F(ControlSettingsTest, ChosenInTheMenuKeptAcrossARestartAndFeltInFlight) {
    const Result normal = play(kFlight, ":memory:");
    ASSERT_EQ(normal.code, 0) << normal.out;
    EXPECT_EQ(normal.gain, 10);
    EXPECT_GT(normal.pitch, 5) << "nose-down stick lowers the nose";

    // The menu: gentle (normal -> quick -> gentle) and inverted.
    const Result menu = play("scene Menu\n"
                             "tap setting\n"
                             "tap showControls\n"
                             "expect shown controlsPanel true\n"
                             "expect text cycleSensitivity \"STICK: NORMAL\"\n"
                             "expect text toggleInvertPitch \"INVERT PITCH: OFF\"\n"
                             "tap cycleSensitivity\n"
                             "expect text cycleSensitivity \"STICK: QUICK\"\n"
                             "tap cycleSensitivity\n"
                             "tap toggleInvertPitch\n"
                             "expect text cycleSensitivity \"STICK: GENTLE\"\n"
                             "expect text toggleInvertPitch \"INVERT PITCH: ON\"\n"
                             "expect pref stickSensitivity 0\n"
                             "expect pref invertPitch 1\n"
                             "tap hideControls\n"
                             "expect shown controlsPanel false\n",
                             store());
    ASSERT_EQ(menu.code, 0) << menu.out;

    // A new start of the game on the same store: the panel shows them, the flight feels them.
    const Result again = play("scene Menu\n"
                              "tap setting\n"
                              "tap showControls\n"
                              "expect text cycleSensitivity \"STICK: GENTLE\"\n"
                              "expect text toggleInvertPitch \"INVERT PITCH: ON\"\n",
                              store());
    ASSERT_EQ(again.code, 0) << again.out;
    const Result inverted = play(kFlight, store());
    ASSERT_EQ(inverted.code, 0) << inverted.out;
    EXPECT_EQ(inverted.gain, 7);
    EXPECT_LT(inverted.pitch, -3) << "the same stick now raises the nose";
    EXPECT_LT(-inverted.pitch, normal.pitch) << "and gently";

    // Quick, not inverted: more nose for the same stick than normal.
    const Result quick =
        play("pref set stickSensitivity 2\npref set invertPitch 0\n" + std::string(kFlight), store());
    ASSERT_EQ(quick.code, 0) << quick.out;
    EXPECT_EQ(quick.gain, 14);
    EXPECT_GT(quick.pitch, normal.pitch);
}

// Steering: offered where the device can tilt (here, once it has sent a reading; the
// desktop has none and keeps the stick), picked in the menu, kept, and felt in flight,
// where RECENTRE makes the way the device is held level. Where the browser asks the
// player first, a refusal puts the stick back and says why.
TEST_F(ControlSettingsTest, TiltSteeringWhereTheDeviceTiltsAndARefusalKeepsTheStick) {
    const Result desktop = play("scene Menu\n"
                                "tap setting\n"
                                "tap showControls\n"
                                "expect shown toggleSteering false\n",
                                store());
    ASSERT_EQ(desktop.code, 0) << desktop.out;

    const Result pick =
        play("scene Menu\n"
             "tap setting\n"
             "tap showControls\n"
             "input tilt 0 -40 90\n"
             "frames 1\n"
             "expect shown toggleSteering true\n"
             "expect text toggleSteering \"STEERING: STICK\"\n"
             "tap toggleSteering\n"
             "expect text toggleSteering \"STEERING: TILT\"\n"
             "expect pref steering 1\n"
             "expect text tiltNote \"Tilt to steer: the way you hold the phone when a mission "
             "starts is level.\"\n",
             store());
    ASSERT_EQ(pick.code, 0) << pick.out;

    // In flight, the phone held tipped back 55 degrees at the start is level; banked
    // right 30 the aircraft banks right; RECENTRE there makes that level.
    const Result flight = play("scene Level1\n"
                               "input tilt 0 -55 90\n"
                               "frames 1\n"
                               "slider Throttle 0.8\n"
                               "wait 1\n"
                               "expect axis Horizontal 0\n"
                               "input tilt 30 -55 90\n"
                               "wait 2\n"
                               "expect axis Horizontal 1\n"
                               "tap recentreTilt\n"
                               "frames 1\n"
                               "expect axis Horizontal 0\n",
                               store());
    ASSERT_EQ(flight.code, 0) << flight.out;
    EXPECT_LT(flight.bank, -5) << "banked right (the wings roll clockwise)";

    // A browser that asks first, and the player says no: the stick stays, and the line says why.
    const Result back = play("scene Menu\ntap setting\ntap showControls\n"
                             "input tilt 0 -40 90\nframes 1\ntap toggleSteering\n"
                             "expect text toggleSteering \"STEERING: STICK\"\n",
                             store());
    ASSERT_EQ(back.code, 0) << back.out;
    engine::TiltInput::setAccess(engine::TiltAccess::Asking); // the page asked on the tap
    app::Options o;
    o.prefs = store();
    o.script = "test";
    app::Game game(o);
    auto step = [&](const std::string& lines) {
        std::ostringstream out;
        app::ScenarioRunner runner(game, out);
        std::istringstream in(lines);
        EXPECT_TRUE(runner.load(in, "t")) << out.str();
        EXPECT_EQ(runner.run(), 0) << out.str();
    };
    step("scene Menu\ntap setting\ntap showControls\n"
         "expect shown toggleSteering true\n"
         "tap toggleSteering\n"
         "expect text toggleSteering \"STEERING: TILT\"\n"
         "expect text tiltNote \"Allow motion access to steer by tilting.\"\n");
    engine::TiltInput::setAccess(engine::TiltAccess::Refused);
    step("frames 1\n"
         "expect text toggleSteering \"STEERING: STICK\"\n"
         "expect pref steering 0\n"
         "expect text tiltNote \"Motion access was refused, so steering stays on the stick. Allow it in the "
         "browser's settings to tilt.\"\n"
         "tap toggleSteering\n"
         "expect text toggleSteering \"STEERING: STICK\"\n"
         "scene Level1\n"
         "expect active recentreTilt false\n");
}

// Vibrations: the setting shows where the device can vibrate (none here until a
// vibrator is installed), switches them off and on, and is kept across a restart; the
// device gets each one's length.
TEST_F(ControlSettingsTest, VibrationSwitchedOffIsKeptAndFeltNoMore) {
    const Result none =
        play("scene Menu\ntap setting\ntap showControls\nexpect shown toggleVibration false\n", store());
    ASSERT_EQ(none.code, 0) << none.out;

    std::vector<int> sent;
    engine::Haptics::hook = [&](int ms) { sent.push_back(ms); };
    const Result off = play("scene Menu\ntap setting\ntap showControls\n"
                            "expect shown toggleVibration true\n"
                            "expect text toggleVibration \"VIBRATION: ON\"\n"
                            "tap toggleVibration\n"
                            "expect text toggleVibration \"VIBRATION: OFF\"\n"
                            "expect pref vibration 0\n",
                            store());
    ASSERT_EQ(off.code, 0) << off.out;
    // A crash with them off: nothing sent.
    const char* crash = "scene Level1\nslider Throttle 0.6\nwait 1\naxis Vertical 1\nwait 28\n"
                        "expect collisionDetect.planeCrash true\n";
    const Result quiet = play(std::string(crash) + "expect Haptics.pulses 0\n", store());
    ASSERT_EQ(quiet.code, 0) << quiet.out;
    EXPECT_TRUE(sent.empty());

    const Result on = play("scene Menu\ntap setting\ntap showControls\n"
                           "expect text toggleVibration \"VIBRATION: OFF\"\n"
                           "tap toggleVibration\n"
                           "expect pref vibration 1\n",
                           store());
    ASSERT_EQ(on.code, 0) << on.out;
    const Result felt =
        play(std::string(crash) + "expect Haptics.pulses 1\nexpect Haptics.last \"crash\"\n", store());
    ASSERT_EQ(felt.code, 0) << felt.out;
    EXPECT_EQ(sent, std::vector<int>{engine::Haptics::durationMs(engine::Haptics::Pulse::Crash)});
}

} // namespace
