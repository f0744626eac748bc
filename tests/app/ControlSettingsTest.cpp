// The control settings: chosen in the menu's controls panel, kept in the store across a
// restart of the game, and felt in flight: the sensitivity step sets how far the nose
// goes for the same stick, and invert pitch turns the same stick the other way.
#include "aircraft/HeliController.h"
#include "app/App.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ControlSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        std::string tmpl = (fs::temp_directory_path() / "vantorel-controls-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        engine::TouchInput::resetAll();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Plays `script` in a fresh game on the store at `prefs`; returns the exit code and
    /// the pitch the chosen aircraft has at the end (0 without one).
    struct Result {
        int code = -1;
        float pitch = 0;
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

    fs::path dir;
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

} // namespace
