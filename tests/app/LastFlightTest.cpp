// The last mission flight of live play, kept as a replay: the game as the window runs it
// (fixed steps, input through the device layer), a mission started from the menu, flown
// with keys and a click, left for the menu; the kept flight then replays to the very same
// state in a game of its own (in this process and in the program), the player's game comes
// back at the menu as it was, and a damaged or foreign kept file is refused.
#include "app/LastFlight.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/SteppedReplay.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"

#include "LivePlay.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using apptest::readAll;
using apptest::script;
using apptest::shown;

class LastFlight : public apptest::LivePlay {
protected:
    LastFlight() : LivePlay("vantorel-flight") {}
};

TEST_F(LastFlight, AMissionFlownLiveReplaysToItsEndAndThePlayerComesBackToTheMenu) {
    const std::string keep = app::lastFlightPath(o.prefs);
    EXPECT_EQ(fs::path(keep).parent_path(), dir) << "beside the save file";
    app::LiveSession live(o, nullptr, keep, true);
    ASSERT_TRUE(live.start());
    steps(live, 200); // the splash, then the menu
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(engine::Platform::lastFlightKept()) << "nothing flown yet";
    std::string out;
    ASSERT_EQ(script(live.game(),
                     "expect shown ReplayLastFlight false\n"
                     "pref set p_Cash 12000\ntap play\nwait 0.2\ntap plane2_click\nframes 1\ntap buy_plane\n"
                     "tap select_to_level\ntap start\n",
                     &out),
              0)
        << out;
    // The loading overlay, then the mission, started afresh with what the menu chose.
    for (int i = 0; i < 600 && !live.flying(); ++i) steps(live, 1);
    ASSERT_TRUE(live.flying());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    EXPECT_EQ(script(live.game(), "expect Store_Manager.plane_number 2\nexpect shown Aircraft2 true\n", &out),
              0)
        << out;

    // Throttle up, the gear, a bank with the keys, then the back key and MENU.
    steps(live, 150, [](int i) {
        if (i == 0) engine::DeviceInput::key(engine::Key::Shift, true);
        if (i == 40) engine::DeviceInput::key(engine::Key::Shift, false);
        if (i == 50) engine::DeviceInput::key(engine::Key::G, true);
        if (i == 51) engine::DeviceInput::key(engine::Key::G, false);
        if (i == 60) engine::DeviceInput::key(engine::Key::Right, true);
        if (i == 120) engine::DeviceInput::key(engine::Key::Right, false);
        if (i == 148) engine::DeviceInput::key(engine::Key::Escape, true);
        if (i == 149) engine::DeviceInput::key(engine::Key::Escape, false);
    });
    ASSERT_EQ(script(live.game(), "expect Game_Manager.isPause true\n", &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(leaveMission(live));
    steps(live, 30);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    ASSERT_TRUE(live.flightKept());
    EXPECT_TRUE(engine::Platform::lastFlightKept());
    // The menu opens on the level selection; the control is on the main panel.
    EXPECT_EQ(
        script(live.game(),
               "tap levelToMenu\nwait 1.1\ntap storeToMenu\nwait 2\nexpect shown ReplayLastFlight true\n",
               &out),
        0)
        << out;

    const std::string flight = live.keptFlight();
    const std::string digest = live.keptDigest();
    EXPECT_NE(flight.find("\nflight \"Level1\"\n"), std::string::npos) << flight;
    EXPECT_NE(flight.find("\nset Store_Manager.plane_number 2\n"), std::string::npos);
    EXPECT_NE(flight.find("\ninput key down G\n"), std::string::npos);
    EXPECT_NE(flight.find("\ninput pointer 0 began "), std::string::npos);
    EXPECT_EQ(flight.find("tap "), std::string::npos) << "the menu's taps came before the flight";
    std::ifstream kept(keep);
    std::stringstream onDisk;
    onDisk << kept.rdbuf();
    EXPECT_EQ(onDisk.str(), flight) << "kept beside the save file";

    // The menu's control asks; the player's game is left, the flight replayed in a game of
    // its own, and the player's game comes back at the menu.
    ASSERT_EQ(script(live.game(), "tap ReplayLastFlight\n"), 0);
    ASSERT_TRUE(live.takeReplayRequest());
    live.leave();
    {
        app::Options ro;
        ro.prefs = ":memory:";
        ro.script = "last flight";
        app::Game game(ro);
        std::ostringstream log;
        app::ScenarioRunner runner(game, log);
        std::istringstream in(flight);
        ASSERT_TRUE(runner.load(in, "last flight")) << log.str();
        EXPECT_EQ(runner.run(), 0) << log.str();
        EXPECT_EQ(app::stateDigest(game), digest);
    }
    live.comeBack();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    steps(live, 5);
    EXPECT_EQ(script(live.game(),
                     "expect Store_Manager.plane_number 2\nexpect pref plane_2 1\n"
                     "expect shown menu true\nexpect shown levelsDialogue false\n"
                     "expect shown ReplayLastFlight true\n",
                     &out),
              0)
        << out;
    EXPECT_EQ(live.finish(), 0);

    // The program plays the kept file back alike, headless.
    apptest::Result played = apptest::runProgram({"--headless", "--script", keep}, 120);
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("digest " + digest), std::string::npos) << played.out;

    // Cut short, or from another format, the kept file is refused with its reason.
    std::ofstream(dir / "cut.vrec") << flight.substr(0, flight.size() / 2);
    apptest::Result cut = apptest::runProgram({"--headless", "--script", (dir / "cut.vrec").string()}, 120);
    EXPECT_EQ(cut.code, 2) << cut.out;
    std::string older = flight;
    older.replace(older.find("replay 2 "), 9, "replay 1 ");
    std::ofstream(dir / "older.vrec") << older;
    apptest::Result old = apptest::runProgram({"--headless", "--script", (dir / "older.vrec").string()}, 120);
    EXPECT_EQ(old.code, 2) << old.out;
    EXPECT_NE(old.out.find("replay format 1"), std::string::npos) << old.out;
}

} // namespace

namespace {

std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// A flight that sets a best is kept as that best's flight, beside the last flight; a later
// flight that beats nothing leaves it. (The completion is raised from outside the flight
// here: the kept text is what is checked, not its replay.)
TEST_F(LastFlight, TheFlightThatSetABestIsKeptWithIt) {
    const std::string keep = app::lastFlightPath(o.prefs);
    const fs::path bestTime = app::bestFlightPath(keep, "time", 1);
    EXPECT_EQ(bestTime, dir / "best-time-1.vrec");
    app::LiveSession live(o, nullptr, keep, true);
    ASSERT_TRUE(live.start());
    steps(live, 200);
    std::string out;
    const auto fly = [&](bool complete) {
        // The first time from the main menu; the second from the level selection, where
        // watching the best flight of mission 1 came back to, mission 1 selected.
        const char* toMission = complete ? "tap play\nwait 0.2\ntap select_to_level\ntap start\n"
                                         : "expect shown levelsDialogue true\n"
                                           "expect Menu_Manager.level_number 1\ntap start\n";
        ASSERT_EQ(script(live.game(), toMission, &out), 0) << out;
        for (int i = 0; i < 600 && !live.flying(); ++i) steps(live, 1);
        ASSERT_TRUE(live.flying());
        steps(live, 120, [&](int i) {
            if (i == 0) engine::DeviceInput::key(engine::Key::Shift, true);
            if (i == 40) engine::DeviceInput::key(engine::Key::Shift, false);
            if (!complete && i == 118) engine::DeviceInput::key(engine::Key::Escape, true);
            if (!complete && i == 119) engine::DeviceInput::key(engine::Key::Escape, false);
        });
        if (complete) {
            ASSERT_EQ(script(live.game(), "set Game_Manager.isComplete true\n", &out), 0) << out;
            steps(live, 2);
            ASSERT_EQ(script(live.game(), "expect shown completeDialogue true\n", &out), 0) << out;
        }
        ASSERT_NO_FATAL_FAILURE(click(live, "onMenuClick"));
        for (int i = 0; i < 600 && live.flying(); ++i) steps(live, 1);
        ASSERT_FALSE(live.flying());
        steps(live, 30);
    };
    ASSERT_NO_FATAL_FAILURE(fly(true));
    EXPECT_GT(engine::Prefs::getInt("best_Time_1"), 0);
    const std::string first = readAll(keep);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(readAll(bestTime), first) << "the flight that set the time";
    EXPECT_FALSE(fs::exists(app::bestFlightPath(keep, "landing", 1))) << "no touchdown, no landing best";

    // The level selection offers it for mission 1 only; watched, it comes back there.
    ASSERT_EQ(
        script(live.game(),
               "expect shown levelsDialogue true\nexpect Menu_Manager.level_number 2\n"
               "expect shown WatchBest false\ntap level1_Button\nframes 1\nexpect shown WatchBest true\n"
               "tap WatchBest\n",
               &out),
        0)
        << out;
    ASSERT_TRUE(live.takeReplayRequest());
    EXPECT_EQ(live.requestedFlight(), "best-time-1");
    EXPECT_EQ(live.requestedMission(), 1);
    EXPECT_EQ(live.flightText(live.requestedFlight()), first);
    live.leave();
    live.comeBack(live.requestedMission());
    steps(live, 5);
    ASSERT_EQ(script(live.game(),
                     "expect shown levelsDialogue true\nexpect Menu_Manager.level_number 1\n"
                     "expect shown WatchBest true\nexpect shown menu false\n",
                     &out),
              0)
        << out;

    ASSERT_NO_FATAL_FAILURE(fly(false));
    ASSERT_NE(readAll(keep).find("\nflight \"Level1\"\n"), std::string::npos) << "mission 1 again";
    const std::string second = readAll(keep);
    EXPECT_NE(second, first);
    EXPECT_EQ(readAll(bestTime), first) << "a flight that beat nothing leaves the best's flight";
    EXPECT_EQ(live.finish(), 0);
}

TEST_F(LastFlight, AKeptFileOfAnotherBuildOrCutShortOrTooLongIsNotOffered) {
    const std::string keep = app::lastFlightPath(o.prefs);
    const std::string ours =
        "replay " + std::to_string(app::kReplayFormat) + " " + app::quoted(app::gameVersion());
    const std::string body = "seed 0\nflight \"Level1\"\nframes 3\n";
    struct Case {
        const char* what;
        std::string text;
        const char* why;
        bool offered;
    } cases[] = {
        {"ours", ours + "\n" + body + "digest \"0123456789abcdef\"\n", "", true},
        {"an older format",
         "replay 1 " + app::quoted(app::gameVersion()) + "\n" + body + "digest \"0123456789abcdef\"\n",
         "recorded by another version", false},
        {"another build",
         "replay " + std::to_string(app::kReplayFormat) + " \"0.0\"\n" + body +
             "digest \"0123456789abcdef\"\n",
         "recorded by another version", false},
        {"cut short", ours + "\n" + body, "damaged or cut short", false},
        {"garbage", "\x01\x02\xff\xfe\n\"unclosed\n", "recorded by another version", false},
        // Longer than the recorder keeps: it would play for years, or for more than 8 MiB.
        {"a frames line past any flight",
         ours + "\n" + body + "frames 2147483647\ndigest \"0123456789abcdef\"\n",
         "longer than a kept flight can be", false},
        {"frames adding up past four hours",
         ours + "\n" + body + repeated("frames 3000\n", 300) + "digest \"0123456789abcdef\"\n",
         "longer than a kept flight can be", false},
        {"nearly four hours",
         ours + "\n" + body + repeated("frames 2880\n", 299) + "digest \"0123456789abcdef\"\n", "", true},
        {"more than 8 MiB",
         ours + "\n" + body + repeated("input focus lost\n", 530000) + "digest \"0123456789abcdef\"\n",
         "larger than a kept flight can be", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(keep, std::ios::trunc) << c.text;
        engine::Log::clear();
        app::LiveSession live(o, nullptr, keep, true);
        ASSERT_TRUE(live.start());
        steps(live, 3);
        EXPECT_EQ(engine::Platform::lastFlightKept(), c.offered);
        if (!c.offered) {
            EXPECT_TRUE(engine::Log::contains(std::string("is not offered: it ") +
                                              (c.why[0] == 'r' ? "was " : "is ") + c.why))
                << (engine::Log::lines().empty() ? "" : engine::Log::lines().back());
        }
        EXPECT_EQ(live.finish(), 0);
    }
}

TEST_F(LastFlight, TheInterstitialBeforeAMissionStaysUntilItIsClosedAndTheFlightThenStarts) {
    o.ads = "fill=1,fail=0,latency=0.3,closedelay=2";
    app::LiveSession live(o, nullptr, app::lastFlightPath(o.prefs), true);
    ASSERT_TRUE(live.start());
    std::string out;
    // Past the consent question and the app-open ad, to the menu.
    steps(live, 200);
    for (int i = 0; i < 10 && engine::ads::MobileAds::fullScreenShowing(); ++i) {
        if (shown(live.game().world(), "AdConsentYes"))
            ASSERT_EQ(script(live.game(), "tap AdConsentYes\n", &out), 0) << out;
        else
            engine::ads::MobileAds::closeShowing();
        steps(live, 60);
    }
    ASSERT_FALSE(engine::ads::MobileAds::fullScreenShowing());
    steps(live, 60 * 3); // the splash stood still behind the app-open ad
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    ASSERT_EQ(script(live.game(), "tap play\nwait 0.2\ntap select_to_level\ntap start\n", &out), 0) << out;
    // The ad break, then the interstitial; the mission's load comes while it is up.
    steps(live, 60 * 5);
    EXPECT_TRUE(engine::ads::MobileAds::fullScreenShowing()) << "the ad closed by itself";
    EXPECT_FALSE(live.flying());
    steps(live, 60 * 5);
    EXPECT_TRUE(engine::ads::MobileAds::fullScreenShowing());
    EXPECT_FALSE(live.flying());
    // Closed by its button: the menu's four seconds before the load, which stood still
    // behind the ad, run now, and the mission starts after them.
    ASSERT_TRUE(engine::ads::MobileAds::closeShowing());
    steps(live, 2);
    EXPECT_FALSE(live.flying());
    steps(live, 60 * 4 + 6);
    EXPECT_TRUE(live.flying());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    EXPECT_EQ(live.finish(), 0);
}

} // namespace

namespace {

// The browser's viewer plays a kept flight a drawn frame at a time, returning between them:
// at every speed, paused and stepped, it ends on the flight's own digest; back leaves it
// part way; a text that is no recording is refused.
TEST_F(LastFlight, AKeptFlightPlaysBackAFrameAtATimeToItsDigest) {
    app::LiveSession live(o, nullptr, app::lastFlightPath(o.prefs), true);
    ASSERT_TRUE(live.start());
    steps(live, 200);
    std::string out;
    ASSERT_NO_FATAL_FAILURE(startMission(live));
    steps(live, 240, [](int i) {
        if (i == 0) engine::DeviceInput::key(engine::Key::Shift, true);
        if (i == 60) engine::DeviceInput::key(engine::Key::Shift, false);
        if (i == 90) engine::DeviceInput::key(engine::Key::Left, true);
        if (i == 150) engine::DeviceInput::key(engine::Key::Left, false);
        if (i == 238) engine::DeviceInput::key(engine::Key::Escape, true);
        if (i == 239) engine::DeviceInput::key(engine::Key::Escape, false);
    });
    ASSERT_NO_FATAL_FAILURE(click(live, "onMenuClick"));
    for (int i = 0; i < 600 && live.flying(); ++i) steps(live, 1);
    ASSERT_TRUE(live.flightKept());
    const std::string flight = live.keptFlight(), digest = live.keptDigest();
    live.leave();

    {
        app::SteppedReplay replay;
        ASSERT_TRUE(replay.start(o, flight, "last flight", nullptr));
        EXPECT_EQ(replay.expectedDigest(), digest);
        long long drawn = 0, frames = 0;
        while (replay.advance()) {
            ++drawn;
            // 1x, then 2x, a pause with three single steps, then 4x to the end.
            if (drawn == 60) replay.viewer().command('2');
            if (drawn == 100) replay.viewer().command('p');
            if (drawn >= 101 && drawn <= 103) replay.viewer().command('.');
            if (drawn == 110) replay.viewer().command('p');
            if (drawn == 111) replay.viewer().command('4');
            ASSERT_GE(replay.viewer().frames(), frames) << "never backwards";
            ASSERT_LE(replay.viewer().frames() - frames, 4) << "at most 4 frames per drawn frame";
            frames = replay.viewer().frames();
            ASSERT_LT(drawn, 100000);
        }
        EXPECT_EQ(replay.result(), 0) << replay.output();
        EXPECT_EQ(app::stateDigest(replay.game()), digest);
        EXPECT_LT(drawn, replay.viewer().frames()) << "2x and 4x drew fewer frames than ran";
    }
    {
        app::SteppedReplay replay;
        ASSERT_TRUE(replay.start(o, flight, "last flight", nullptr));
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(replay.advance());
        replay.viewer().command('\x1b');
        EXPECT_FALSE(replay.advance());
        EXPECT_TRUE(replay.over());
        EXPECT_EQ(replay.result(), -1);
        EXPECT_EQ(replay.viewer().frames(), 30) << "back stops at once";
    }
    {
        app::SteppedReplay replay;
        std::string why;
        EXPECT_FALSE(replay.start(o, "replay 2 \"0.0\"\nframes nine\n", "shared flight", nullptr, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(replay.advance());
    }
    live.comeBack();
    EXPECT_EQ(live.finish(), 0);
}

// A store kept in memory (--prefs :memory:) keeps the flight that set a best too, for as
// long as the session runs, and writes no file.
TEST_F(LastFlight, AStoreInMemoryKeepsTheBestFlightsInMemory) {
    o.prefs = ":memory:";
    auto session = std::make_unique<app::LiveSession>(o, nullptr, app::lastFlightPath(o.prefs), true);
    app::LiveSession& live = *session;
    EXPECT_TRUE(live.store().inMemory());
    EXPECT_EQ(app::FlightStore::current(), &live.store());
    ASSERT_TRUE(live.start());
    steps(live, 200);
    std::string out;
    ASSERT_NO_FATAL_FAILURE(startMission(live));
    steps(live, 60);
    ASSERT_EQ(script(live.game(), "set Game_Manager.isComplete true\n", &out), 0) << out;
    steps(live, 2);
    ASSERT_NO_FATAL_FAILURE(leaveMission(live));
    EXPECT_EQ(live.store().read(app::bestFlightName("time", 1)).value_or(""), live.keptFlight());
    EXPECT_EQ(live.store().list(), (std::vector<std::string>{"best-time-1", "last"}));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(live.finish(), 0);
    session.reset();
    EXPECT_EQ(app::FlightStore::current(), nullptr) << "only while the session lives";
}

} // namespace
