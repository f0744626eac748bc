// A mission's ghost: the poses a kept flight carries, and the ghost that flies them in the
// next flight of the mission, as the game runs live (fixed steps, input through the device
// layer, the best flight kept beside the save file). The ghost shows the first flight's
// recorded path, whatever the player does now, and never changes the digest a flight ends on.
#include "missions/Ghost.h"
#include "app/LastFlight.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/SteppedReplay.h"
#include "app/scenes/GhostKit.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"
#include "missions/Game_Manager.h"

#include "LivePlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ---- the pose lines ----------------------------------------------------------------------

TEST(GhostPoses, ALineWrittenReadsBackAsThePose) {
    // The cases cover a plain pose, large and negative coordinates, steep pitch, a time just under
    // four hours and a quaternion with a negative w. Writing a pose rounds it, so the checks below
    // compare within tolerances, not for equality.
    const GhostPose cases[] = {
        {0, {0, 0, 0}, {0, 0, 0, 1}},
        {84.4f, {-1234.56f, 35.2f, 8000.01f}, engine::Quat::euler(12, -170, 33)},
        {0.1f, {3.004f, -0.006f, 999999}, engine::Quat::euler(-89, 0, 179)},
        {14399.9f, {0.5f, 2, -3}, engine::Quat{0, 0.7071068f, 0, -0.7071068f}},
    };
    for (const GhostPose& p : cases) {
        char buf[128];
        const size_t n = ghost::formatPose(p, buf, sizeof buf);
        // The bound also keeps n inside the 128-byte buffer, so the parser is handed exactly the
        // characters that were written.
        ASSERT_LT(n, 80u) << "short lines keep a long flight small: " << buf;
        GhostPose back;
        std::string why;
        ASSERT_TRUE(ghost::parsePose({buf, n}, back, &why)) << buf << ": " << why;
        EXPECT_NEAR(back.time, p.time, 5e-4) << buf;
        // Rounding to two decimals, as in the pose lines further down, moves each axis by at most
        // 0.005, which is about 0.0087 in length over three axes and fits under 0.01.
        EXPECT_LE((back.position - p.position).length(), 0.01f) << buf;
        const engine::Quat a = back.rotation, b = p.rotation;
        // A quaternion and its negation are the same rotation, so only the size of the dot product
        // counts. A result within 1e-6 of 1 means the two rotations differ by less than about 0.2
        // degrees.
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1, 1e-6) << buf;
    }
}

TEST(GhostPoses, ADamagedLineIsRefusedWithItsReason) {
    // Most lines break a valid one in a single place: too few or too many numbers, a doubled or
    // trailing space, a letter, an exponent, a sign inside a number, then values out of range and
    // a wrong prefix. Together with the round trip above they bracket the limits: a time of
    // 14399.9 is taken and 99999 is not, a coordinate of 999999 is taken and 3000000 is not.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000", "eight numbers"},
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.0000 5", "eight numbers"},
        {"#pose 1.000 2.00  3.00 4.00 0.0000 0.0000 0.0000 1.0000", "eight numbers"},
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.0000 ", "eight numbers"},
        {"#pose 1.000 2.00 3.0x 4.00 0.0000 0.0000 0.0000 1.0000", "eight numbers"},
        {"#pose 1.000 2.00 1e3 4.00 0.0000 0.0000 0.0000 1.0000", "eight numbers"},
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.-00", "eight numbers"},
        {"#pose -0.100 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.0000", "time"},
        {"#pose 99999.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.0000", "time"},
        {"#pose 1.000 2.00 3000000.00 4.00 0.0000 0.0000 0.0000 1.0000", "position"},
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 0.5000", "rotation"},
        {"#pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 0.0000", "rotation"},
        {"#pose", "not a pose"},
        {"# pose 1.000 2.00 3.00 4.00 0.0000 0.0000 0.0000 1.0000", "not a pose"},
    };
    for (const auto& c : cases) {
        GhostPose p;
        std::string why;
        EXPECT_FALSE(ghost::parsePose(c.line, p, &why)) << c.line;
        // The reason is matched as a part of the message, so its wording may grow around these
        // words, but each kind of damage must keep its own reason.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.line << ": " << why;
    }
}

TEST(GhostPoses, AFlightsTrackSkipsDamagedLinesAndAnOldFlightHasNone) {
    // The header is three lines long, which matters for the line number expected below. The
    // aircraft number is read from the set line and the scene from the flight line.
    const std::string head = "replay 2 \"0.1\"\nset Store_Manager.plane_number 3\nflight \"Level2\"\n";
    const std::string text = head + "frames 6\n#pose 0.100 1.00 2.00 3.00 0.0000 0.0000 0.0000 1.0000\n"
                                    "frames 6\n#pose 0.200 1.00 2.00 4.00 0.0000 0.0000 0.0000 1.0000\n"
                                    "#pose 0.300 1.00 2.00 5.00 0.0000 0.0000 0.0\n"           // cut short
                                    "#pose 0.150 1.00 2.00 5.00 0.0000 0.0000 0.0000 1.0000\n" // earlier
                                    "#pose 0.400 1.00 2.00 6.00 0.0000 0.0000 0.0000 1.0000\n"
                                    "digest \"0123456789abcdef\"\n";
    const ghost::Track t = ghost::readTrack(text);
    EXPECT_EQ(t.scene, "Level2");
    EXPECT_EQ(t.aircraft, 3);
    // Of the five pose lines, the one cut short and the one whose time goes back from 0.200 to
    // 0.150 are dropped. Reading goes on after them, so the pose at 0.400 with z 6 becomes the
    // third.
    ASSERT_EQ(t.poses.size(), 3u);
    EXPECT_FLOAT_EQ(t.poses[2].position.z, 6);
    EXPECT_EQ(t.skipped, 2);
    // Lines count from 1 over the whole text: three of header, then frames, pose, frames, pose,
    // which puts the cut line at 8. Only the first problem is kept; the earlier-time line after it
    // just adds to the count.
    EXPECT_EQ(t.problem, "line 8: it does not hold eight numbers");

    const ghost::Track old = ghost::readTrack(head + "frames 600\ndigest \"0123456789abcdef\"\n");
    EXPECT_EQ(old.scene, "Level2");
    EXPECT_TRUE(old.poses.empty());
}

TEST(GhostPoses, BetweenTwoPosesTheGhostIsOnTheLineButAJumpIsNotFlownThrough) {
    const std::vector<GhostPose> poses = {{1.0f, {0, 10, 0}, engine::Quat::euler(0, 0, 0)},
                                          {1.1f, {0, 10, 5}, engine::Quat::euler(0, 90, 0)},
                                          {1.2f, {0, 10, 200}, engine::Quat::euler(0, 90, 0)}};
    EXPECT_EQ(ghost::poseAt(poses, 0).position.z, 0) << "before the start: the first pose";
    // Halfway between 1.0 and 1.1 the position is halfway from z 0 to z 5 and the yaw halfway from
    // 0 to 90. The small tolerance absorbs the rounding of float times such as 1.1.
    EXPECT_NEAR(ghost::poseAt(poses, 1.05).position.z, 2.5f, 1e-4);
    EXPECT_NEAR(ghost::poseAt(poses, 1.05).rotation.eulerAngles().y, 45, 0.01);
    // From z 5 to z 200 in a tenth of a second is too far to have been flown, so the earlier pose
    // is held until the later one's time instead of giving a point near 102.
    EXPECT_NEAR(ghost::poseAt(poses, 1.15).position.z, 5, 1e-4) << "a revive's jump";
    EXPECT_EQ(ghost::poseAt(poses, 9).position.z, 200) << "after the end: the last pose";
}

TEST(GhostPoses, TheReadOutSaysAheadWithAMinusAndBehindWithAPlus) {
    // The minus is the character U+2212, not the ASCII hyphen. A gap that rounds to zero carries
    // no sign on either side. The last case sits exactly on a half, as 61.25 has no rounding error
    // in binary, and it must round away from zero to 61.3.
    const struct {
        float gap;
        const char* shown;
    } cases[] = {{-2.4f, "\u22122.4 s"},
                 {1.06f, "+1.1 s"},
                 {0.04f, "0.0 s"},
                 {-0.04f, "0.0 s"},
                 {-61.25f, "\u221261.3 s"}};
    for (const auto& c : cases) {
        char buf[32];
        Ghost::formatGap(c.gap, buf, sizeof buf);
        EXPECT_STREQ(buf, c.shown) << c.gap;
    }
}

// ---- flown live ---------------------------------------------------------------------------

using apptest::readAll;
using apptest::script;
using apptest::shown;

/// The player's pose after a step, with the mission time then.
struct Seen {
    double time;
    engine::Vec3 position;
};

class GhostFlight : public apptest::LivePlay {
protected:
    GhostFlight() : LivePlay("vantorel-ghost") {}

    // Gives -1 while the world has no Game_Manager, a value no mission time takes, so callers can
    // tell that no mission is running.
    static double missionTime(app::LiveSession& live) {
        const Game_Manager* gm = live.game().world().findObjectOfType<Game_Manager>();
        return gm ? gm->missionTime() : -1;
    }
    using LivePlay::leaveMission;
    using LivePlay::startMission;
    /// Mission 1 from the menu (the first time from the main panel, then from the level
    /// selection a flight comes back to).
    void startMission(app::LiveSession& live, bool first) {
        // The taps go to the base class's startMission, which the using declaration above keeps
        // visible; without it this overload would hide the base's. Pass first as true whenever the
        // game stands at the main panel, not only for the first mission of a session.
        startMission(live, first ? kPlayMission1
                                 : "expect shown levelsDialogue true\ntap level1_Button\ntap start\n");
    }
};

TEST_F(GhostFlight, TheNextFlightOfAMissionFliesTheBestFlightsPosesAndKeepsItsDigest) {
    const std::string keep = app::lastFlightPath(o.prefs);
    const fs::path bestTime = app::bestFlightPath(keep, "time", 1);
    app::LiveSession live(o, nullptr, keep, true);
    ASSERT_TRUE(live.start());
    steps(live, 200);
    std::string out;

    // The first flight: full throttle and a bank, the completion raised from outside.
    ASSERT_NO_FATAL_FAILURE(startMission(live, true));
    EXPECT_EQ(live.game().world().findAny("Ghost"), nullptr) << "no best yet, no ghost";
    std::vector<Seen> first;
    // Inputs are tied to step numbers, so the flight is the same on every run: throttle key down
    // for steps 0 to 59, right bank for steps 100 to 159.
    const auto fly = [&](int i) {
        if (i == 0) engine::DeviceInput::key(engine::Key::Shift, true);
        if (i == 60) engine::DeviceInput::key(engine::Key::Shift, false);
        if (i == 100) engine::DeviceInput::key(engine::Key::Right, true);
        if (i == 160) engine::DeviceInput::key(engine::Key::Right, false);
    };
    for (int i = 0; i < 300; ++i) {
        // Each call takes a single step, so the callback ignores the index it is given and uses
        // the outer i, which counts over the whole flight.
        ASSERT_NO_FATAL_FAILURE(steps(live, 1, [&](int) { fly(i); }));
        if (engine::GameObject* p = live.game().world().findWithTag("Player"))
            first.push_back({missionTime(live), p->transform().position()});
    }
    // At one pose per tenth of a second, the 45 poses asked for below need a flight longer than
    // 4.5 mission seconds.
    ASSERT_GT(first.back().time, 4.5);
    // The flag is set by a script and not by flying, so the recorded input alone cannot bring the
    // completion about again. That is why the replays of this flight are later run unchecked.
    ASSERT_EQ(script(live.game(), "set Game_Manager.isComplete true\n", &out), 0) << out;
    steps(live, 2);
    ASSERT_NO_FATAL_FAILURE(leaveMission(live));
    steps(live, 30);
    const std::string best = readAll(bestTime);
    ASSERT_FALSE(best.empty());

    // The kept flight holds a pose every tenth of a mission second: the player's pose then.
    const ghost::Track track = ghost::readTrack(best);
    EXPECT_EQ(track.skipped, 0) << track.problem;
    EXPECT_EQ(track.scene, "Level1");
    ASSERT_GE(track.poses.size(), 45u);
    // Counts the poses that met a step with the same mission time. Without the count, times that
    // never agreed would let the loop pass with nothing compared.
    int matched = 0;
    for (const GhostPose& p : track.poses)
        for (const Seen& s : first)
            if (std::fabs(s.time - p.time) < 1e-4) {
                EXPECT_LE((s.position - p.position).length(), 0.01f) << "at " << p.time;
                ++matched;
            }
    EXPECT_GE(matched, 45);
    for (size_t i = 1; i < track.poses.size(); ++i)
        EXPECT_NEAR(track.poses[i].time - track.poses[i - 1].time, 0.1, 1e-3) << i;
    // Pose lines are comments: without them the flight replays to the same end.
    std::string bare;
    {
        std::istringstream lines(best);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("#pose ", 0) != 0) bare += line + "\n";
    }
    // Proves that the pose lines were there and are gone: 45 of them at more than 40 characters
    // each make at least 1800 characters. Otherwise the comparison of the two replays at the end
    // could be between equal texts.
    ASSERT_LT(bare.size() + 45 * 40, best.size());
    // (The first flight's completion was raised from outside it: its replay ends elsewhere.)
    const auto replayDigest = [](const std::string& text, bool withGhost, bool* hadGhost,
                                 bool checked = true) {
        // Plays the text in a fresh game on a store in memory, so the saved progress of the live
        // session has no part in the result, and returns the digest of the state it ends in.
        app::Options ro;
        ro.prefs = ":memory:";
        ro.script = "best flight";
        // The source of best flights is shared by the whole process. It is put aside here and put
        // back before the lambda returns, as the live session and later replays go on using it.
        auto source = app::mission::bestTimeFlight;
        if (!withGhost) app::mission::bestTimeFlight = nullptr;
        app::Game game(ro);
        std::ostringstream log;
        app::ScenarioRunner runner(game, log);
        *hadGhost = false;
        // Looks after every frame and remembers a hit, so a ghost that is gone by the end of the
        // run still counts.
        runner.afterFrame = [&] { *hadGhost = *hadGhost || game.world().findAny("Ghost") != nullptr; };
        std::istringstream in(text);
        // With checked false a run that ends with an error code is accepted, but a text that does
        // not load still fails the test.
        const bool ok = runner.load(in, "best flight") && (runner.run() == 0 || !checked);
        const std::string digest = app::stateDigest(game);
        app::mission::bestTimeFlight = source;
        if (!ok) ADD_FAILURE() << log.str();
        return digest;
    };

    // The second flight: no throttle this time, yet the ghost flies the first flight's path.
    ASSERT_NO_FATAL_FAILURE(startMission(live, false));
    // The pointer is used through the whole loop below, so the mission must stay open until the
    // loop is done.
    engine::GameObject* g = live.game().world().findAny("Ghost");
    ASSERT_NE(g, nullptr);
    const Ghost* ghostFlier = g->get<Ghost>();
    ASSERT_NE(ghostFlier, nullptr);
    EXPECT_EQ(ghostFlier->poseCount, static_cast<int32_t>(track.poses.size()));
    int checked = 0, behind = 0;
    for (int i = 0; i < 240; ++i) {
        ASSERT_NO_FATAL_FAILURE(steps(live, 1));
        const double t = missionTime(live);
        if (t < 0) continue;
        const engine::Vec3 at = g->transform().position();
        // Compared with the interpolated track the ghost must agree closely. The check against the
        // first flight's own steps is looser, at 0.02, because the poses are rounded and lie a
        // tenth of a second apart, with the steps between them filled in by straight lines.
        EXPECT_LE((at - ghost::poseAt(track.poses, t).position).length(), 1e-3f) << "at " << t;
        for (const Seen& s : first)
            if (std::fabs(s.time - t) < 1e-4) {
                EXPECT_LE((at - s.position).length(), 0.02f) << "the first flight at " << t;
                ++checked;
            }
        engine::GameObject* readOut = live.game().world().findAny("ghostGap");
        ASSERT_NE(readOut, nullptr);
        // The first two seconds are left out, since both flights start alike and the gap needs
        // time to open. A positive gap means behind, and the text must agree with it by starting
        // with a plus.
        if (ghostFlier->gapShown && t > 2) {
            EXPECT_GT(ghostFlier->gap, 0) << "slower than the ghost: behind, at " << t;
            EXPECT_EQ(readOut->get<engine::Text>()->text.substr(0, 1), "+");
            EXPECT_TRUE(readOut->activeSelf());
            ++behind;
        }
    }
    // At least 200 of the 240 steps must have met a step of the first flight at the same mission
    // time, so the path check cannot pass for lack of comparisons.
    EXPECT_GE(checked, 200);
    EXPECT_GT(behind, 10) << "near the path the read-out shows";
    // The game closes in the flight: it is kept with the digest of the mission, ghost and all.
    EXPECT_EQ(live.finish(), 0);
    const std::string second = readAll(keep);
    ASSERT_NE(second.find("#pose "), std::string::npos);
    const std::string secondDigest = live.keptDigest();
    EXPECT_EQ(readAll(bestTime), best) << "no completion: the best's flight stays";

    // That flight replays to its digest with the ghost and without it.
    bool hadGhost = false;
    // Both replays must reach the digest kept by the live game. If the ghost touched any state
    // that goes into the digest, the run with it and the run without it would part here.
    EXPECT_EQ(replayDigest(second, true, &hadGhost), secondDigest);
    EXPECT_TRUE(hadGhost);
    EXPECT_EQ(replayDigest(second, false, &hadGhost), secondDigest);
    EXPECT_FALSE(hadGhost);
    // The two digests are compared with each other and not with the recorded one, because the
    // completion set from outside is missing from both replays. The hadGhost result is not used
    // here.
    EXPECT_EQ(replayDigest(best, false, &hadGhost, false), replayDigest(bare, false, &hadGhost, false));
}

TEST_F(GhostFlight, SwitchedOffInTheSettingsTheNextFlightHasNone) {
    const std::string keep = app::lastFlightPath(o.prefs);
    // The flight is written by hand with the current format and version, as a flight from another
    // version would not be offered. The stream is a temporary, so the file is closed at the end of
    // this statement, before the session starts.
    std::ofstream(app::bestFlightPath(keep, "time", 1))
        << "replay " << app::kReplayFormat << " " << app::quoted(app::gameVersion())
        << "\nflight \"Level1\"\n"
        << "#pose 0.000 0.00 20.00 0.00 0.0000 0.0000 0.0000 1.0000\n"
        << "#pose 0.100 0.00 20.00 5.00 0.0000 0.0000 0.0000 1.0000\ndigest \"0123456789abcdef\"\n";
    app::LiveSession live(o, nullptr, keep, true);
    ASSERT_TRUE(live.start());
    steps(live, 200);
    ASSERT_NO_FATAL_FAILURE(startMission(live, true));
    EXPECT_NE(live.game().world().findAny("Ghost"), nullptr) << "on when never set";
    // Escape goes down in the first step and up in the second, which gives the game a whole key
    // press before the mission is left.
    ASSERT_NO_FATAL_FAILURE(steps(live, 3, [](int i) {
        if (i == 0) engine::DeviceInput::key(engine::Key::Escape, true);
        if (i == 1) engine::DeviceInput::key(engine::Key::Escape, false);
    }));
    ASSERT_NO_FATAL_FAILURE(leaveMission(live));
    steps(live, 30);
    std::string out;
    // Of the two buttons the one shown tells the present state: tapping ghostOn hides it, shows
    // ghostOff and stores 0. The script then goes back to the main panel, where the next
    // startMission begins.
    ASSERT_EQ(script(live.game(),
                     "tap levelToMenu\nwait 1.1\ntap storeToMenu\nwait 2\ntap setting\nwait 0.5\n"
                     "expect shown ghostOn true\nexpect shown ghostOff false\ntap ghostOn\n"
                     "expect shown ghostOn false\nexpect shown ghostOff true\nexpect pref Ghost 0\n"
                     "tap backToMenu\nwait 2\nexpect shown settingDialogue false\n",
                     &out),
              0)
        << out;
    ASSERT_NO_FATAL_FAILURE(startMission(live, true));
    steps(live, 30);
    EXPECT_EQ(live.game().world().findAny("Ghost"), nullptr);
    EXPECT_EQ(live.game().world().findAny("ghostGap"), nullptr);
    EXPECT_EQ(live.finish(), 0);
}

TEST_F(GhostFlight, AKeptFlightWithoutPosesOrOfAnotherMissionGivesNoGhostAndADamagedLineIsSaid) {
    const std::string keep = app::lastFlightPath(o.prefs);
    // These texts go straight to the mission through bestTimeFlight and not through the kept
    // files, so the version in the header may be a made-up one.
    const std::string head = "replay 2 \"0\"\nflight \"Level1\"\n";
    const std::string pose = "#pose 0.000 0.00 20.00 0.00 0.0000 0.0000 0.0000 1.0000\n"
                             "#pose 0.100 0.00 20.00 5.00 0.0000 0.0000 0.0000 1.0000\n";
    // The three cases are a flight without poses, a flight of another scene handed out for mission
    // 1, and a good track with one bad line. In the last, two header lines and two good poses put
    // the bad line at 5, and the two good poses still make a ghost.
    const struct {
        std::string text;
        bool ghost;
        const char* said;
    } cases[] = {
        {head + "frames 60\ndigest \"0123456789abcdef\"\n", false, nullptr},
        {"replay 2 \"0\"\nflight \"Level2\"\n" + pose + "digest \"0123456789abcdef\"\n", false, nullptr},
        {head + pose + "#pose 0.2 0 20 x 0 0 0 1\ndigest \"0123456789abcdef\"\n", true,
         "left out 1 damaged pose line (line 5: it does not hold eight numbers)"},
    };
    for (const auto& c : cases) {
        // The source must be in place before the scene loads. It refers to the current case, so it
        // is cleared at the end of each round.
        app::mission::bestTimeFlight = [&](int mission) { return mission == 1 ? c.text : std::string(); };
        engine::Log::clear();
        app::Options ro;
        ro.prefs = ":memory:";
        app::Game game(ro);
        std::string out;
        ASSERT_EQ(script(game, "scene Level1\nframes 5\n", &out), 0) << out;
        EXPECT_EQ(game.world().findAny("Ghost") != nullptr, c.ghost) << c.text;
        if (c.said) {
            EXPECT_TRUE(engine::Log::contains(c.said)) << c.text;
        }
        app::mission::bestTimeFlight = nullptr;
    }
}

TEST(GhostWatched, AFlightWatchedInTheViewerFliesNoGhostAndTheLiveGameKeepsItsOwn) {
    const std::string best = "replay 2 \"0\"\nflight \"Level1\"\n"
                             "#pose 0.000 0.00 20.00 0.00 0.0000 0.0000 0.0000 1.0000\n"
                             "#pose 0.100 0.00 20.00 5.00 0.0000 0.0000 0.0000 1.0000\n"
                             "digest \"0123456789abcdef\"\n";
    app::mission::bestTimeFlight = [&](int mission) { return mission == 1 ? best : std::string(); };
    app::Options o;
    o.prefs = ":memory:";
    app::SteppedReplay watched;
    ASSERT_TRUE(watched.start(o, "scene Level1\nframes 20\n", "watched flight", nullptr));
    bool ghost = false;
    // The cap of 200 stops a replay that never ends from hanging the test; the check on over()
    // below then tells a finished replay from one cut off by the cap.
    for (int i = 0; i < 200 && watched.advance(); ++i)
        ghost = ghost || watched.game().world().findAny("Ghost") != nullptr;
    EXPECT_TRUE(watched.over());
    // The mission must really have been loaded, or the absence of a ghost would prove nothing.
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    // The world is searched once more because the loop body does not run for the advance that
    // returns false.
    EXPECT_FALSE(ghost || watched.game().world().findAny("Ghost") != nullptr);
    // Between the viewer's frames and after it, the live game still finds its best flights.
    ASSERT_TRUE(app::mission::bestTimeFlight);
    EXPECT_EQ(app::mission::bestTimeFlight(1), best);
    // The function refers to the local text best, so it must not outlive this test.
    app::mission::bestTimeFlight = nullptr;
}

} // namespace
