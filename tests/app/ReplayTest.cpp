// Recorded sessions through the real program: a scripted session recorded headless plays
// back to the very same state digest, starting saved values travel in the file and the
// player's own store is never touched by a replay, device input replays through the same
// steps as in the window, and a foreign, damaged or cut-short file is refused with exit 2.
#include "app/Replay.h"
#include "app/Runner.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apptest::Result;

Result runBinary(const std::vector<std::string>& args) {
    return apptest::runProgram(args, 120);
}

/// The last "digest HEX" line printed, or "".
std::string digestOf(const std::string& out) {
    static const std::regex line(R"(^digest ([0-9a-f]{16})$)", std::regex::multiline);
    std::string last;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        last = (*it)[1];
    return last;
}

using apptest::readAll;

class Replay : public apptest::InTempFolder {
protected:
    Replay() : InTempFolder("vantorel-replay") {}
};

std::string scenario(const char* name) {
    return std::string(VANTOREL_SOURCE_DIR) + "/tests/scenarios/" + name;
}

TEST_F(Replay, RecordedScriptedSessionsReplayToTheSameDigest) {
    // A flight with stick, throttle and gear; the store; the whole menu loop; a rescue and
    // a race with the random scenery of mission 5.
    for (const char* name : {"level1_landing.vtest", "store_buying.vtest", "whole_loop.vtest",
                             "level5_rescue_race.vtest", "level1_crash_revive.vtest"}) {
        SCOPED_TRACE(name);
        const fs::path rec = dir / (std::string(name) + ".rec");
        Result made = runBinary(
            {"--headless", "--script", scenario(name), "--prefs", ":memory:", "--record", rec.string()});
        ASSERT_EQ(made.code, 0) << made.out;
        const std::string digest = digestOf(made.out);
        ASSERT_FALSE(digest.empty()) << made.out;

        const std::string text = readAll(rec);
        std::istringstream lines(text);
        std::string first;
        while (std::getline(lines, first) && (first.empty() || first[0] == '#')) {
        }
        EXPECT_EQ(first.rfind("replay 2 \"", 0), 0u) << text;
        EXPECT_NE(text.find("\nseed 0\n"), std::string::npos);
        EXPECT_NE(text.find("\nclock at "), std::string::npos);
        EXPECT_NE(text.find("\ndigest \"" + digest + "\"\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("expect"), std::string::npos) << "checks are not part of a recording";

        Result played = runBinary({"--headless", "--script", rec.string()});
        EXPECT_EQ(played.code, 0) << played.out;
        EXPECT_EQ(digestOf(played.out), digest) << played.out;
        EXPECT_NE(played.out.find("1 passed, 0 failed"), std::string::npos) << played.out;
    }
}

TEST_F(Replay, StartingSavedValuesTravelInTheFileAndTheStoreIsLeftAlone) {
    const fs::path prefs = dir / "progress.db";
    // A player with cash, an aircraft bought and a mission passed.
    ASSERT_EQ(runBinary({"--headless", "--prefs", prefs.string(), "--script",
                         write("setup.vtest", "pref set Cash 48000\npref set \"name\" \"Ada \\\"A\\\"\"\n"
                                              "scene Menu\nframes 5\n")
                             .string()})
                  .code,
              0);
    const fs::path rec = dir / "menu.rec";
    Result made =
        runBinary({"--headless", "--prefs", prefs.string(), "--record", rec.string(), "--script",
                   write("menu.vtest", "scene Menu\nwait 2\npref set Cash 100\nframes 3\n").string()});
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string digest = digestOf(made.out);
    ASSERT_FALSE(digest.empty()) << made.out;
    const std::string text = readAll(rec);
    EXPECT_NE(text.find("\ndigest \"" + digest + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pref set \"Cash\" 48000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pref set \"name\" \"Ada \\\"A\\\"\"\n"), std::string::npos) << text;

    // The store moves on; the replay still starts from what was saved when it was made,
    // and leaves the store as it is.
    ASSERT_EQ(runBinary({"--headless", "--prefs", prefs.string(), "--script",
                         write("later.vtest", "pref set Cash 7\n").string()})
                  .code,
              0);
    Result played = runBinary({"--headless", "--prefs", prefs.string(), "--script", rec.string()});
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(digestOf(played.out), digest) << played.out;
    EXPECT_NE(played.out.find("1 passed, 0 failed"), std::string::npos) << "the closing digest was checked\n"
                                                                        << played.out;
    Result after = runBinary({"--headless", "--prefs", prefs.string(), "--script",
                              write("check.vtest", "expect pref Cash 7\n").string()});
    EXPECT_EQ(after.code, 0) << after.out;
}

TEST_F(Replay, AReplayNeverOpensThePlayersStoreHoweverItIsStarted) {
    // The player's progress: 35000 cash and mission 5, in the given file and in the default one.
    const fs::path home = dir / "home";
    const fs::path given = dir / "given" / "progress.db", byDefault = home / "vantorel" / "progress.db";
    for (const fs::path& p : {given, byDefault}) {
        fs::create_directories(p.parent_path());
        ASSERT_EQ(
            runBinary({"--headless", "--prefs", p.string(), "--script",
                       write("player.vtest", "pref set p_Cash 35000\npref set level_Unlocked 5\n").string()})
                .code,
            0);
    }
    const std::string before[] = {readAll(given), readAll(byDefault)};
    ASSERT_FALSE(before[0].empty());
    // A replay whose saved values are another player's.
    const fs::path made = dir / "made.rec";
    ASSERT_EQ(runBinary({"--headless", "--prefs", ":memory:", "--record", made.string(), "--script",
                         write("other.vtest", "pref set p_Cash 20000\npref set level_Unlocked 3\nscene Menu\n"
                                              "frames 5\n")
                             .string()})
                  .code,
              0);
    const std::string replay = readAll(made);
    std::string comments, blanks;
    for (int i = 0; i < 70; ++i) comments += "# a note about this flight\n";
    for (int i = 0; i < 200; ++i) blanks += (i % 2 ? "\n" : "   \t\n");
    const std::string game = apptest::quoteArg(VANTOREL_BINARY);
    const bool display = ::access("/usr/bin/xvfb-run", X_OK) == 0;
#ifdef VANTOREL_HAS_WINDOW
    constexpr bool windowBuild = true;
#else
    constexpr bool windowBuild = false; // the headless build has no window to play in
#endif
    struct Case {
        const char* how;
        std::string text, command; // the command's FILE is where the text is written
        bool window;
    } cases[] = {
        {"as it was written", replay, "--headless --script FILE --prefs GIVEN", false},
        {"after 70 comment lines", comments + replay, "--headless --script FILE --prefs GIVEN", false},
        {"after 200 blank lines", blanks + replay, "--headless --script FILE --prefs GIVEN", false},
        {"on the default save", comments + blanks + replay, "--headless --script FILE", false},
        {"from standard input", comments + replay, "--headless --script - --prefs GIVEN < FILE", false},
        {"in the window", comments + replay, "--script FILE --prefs GIVEN", true},
        {"in the window, from standard input", blanks + replay, "--script - --prefs GIVEN < FILE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.window && !windowBuild) continue;
        if (c.window && !display) {
            ADD_FAILURE() << "xvfb-run is missing: the window's cases cannot run";
            continue;
        }
        const fs::path file = write("played.rec", c.text);
        std::string args = c.command;
        auto put = [&](const std::string& word, const std::string& with) {
            for (size_t at; (at = args.find(word)) != std::string::npos;) args.replace(at, word.size(), with);
        };
        put("FILE", apptest::quoteArg(file.string()));
        put("GIVEN", apptest::quoteArg(given.string()));
        // Under the sanitizers the window's drivers (Mesa, D-Bus) keep allocations to the end,
        // unloaded before the leak check can name them: not ours, and not what is tested here.
        const std::string env = "env XDG_DATA_HOME=" + apptest::quoteArg(home.string()) +
                                (c.window ? " ASAN_OPTIONS=detect_leaks=0" : "") + " ";
        Result r = apptest::runShell(
            env + (c.window ? "xvfb-run -a -s '-screen 0 1280x720x24' " : "") + game + " " + args, 120);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(" 0 failed"), std::string::npos) << "it played: " << r.out;
        for (int i = 0; i < 2; ++i) {
            const fs::path& p = i == 0 ? given : byDefault;
            EXPECT_TRUE(readAll(p) == before[i]) << p << " was written";
            EXPECT_FALSE(fs::exists(p.string() + "-wal")) << p << " was opened";
        }
    }
    Result after = runBinary(
        {"--headless", "--prefs", given.string(), "--script",
         write("check.vtest", "expect pref p_Cash 35000\nexpect pref level_Unlocked 5\n").string()});
    EXPECT_EQ(after.code, 0) << after.out;
}

TEST_F(Replay, AReplayThatQuitsTheGameIsCheckedAtTheQuit) {
    // Yes on the menu's quit confirmation: the session ends there, and so does its recording.
    const fs::path rec = dir / "quit.rec";
    Result made =
        runBinary({"--headless", "--prefs", ":memory:", "--record", rec.string(), "--script",
                   write("quit.vtest", "scene Menu\nwait 1\nkey down Escape\nkey up Escape\nwait 1\n"
                                       "tap yesButton\nframes 30\n")
                       .string()});
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string text = readAll(rec), digest = digestOf(made.out);
    ASSERT_FALSE(digest.empty());
    const size_t closing = text.rfind("digest \"");
    ASSERT_NE(closing, std::string::npos);
    // More frames after the quit than the game ran, and then the digest, right or wrong.
    const std::string padded = text.substr(0, closing) + "frames 600\n";
    struct Case {
        const char* what;
        std::string digest;
        int code;
    } cases[] = {{"the state it quit in", digest, 0}, {"another state", "0123456789abcdef", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = runBinary({"--headless", "--script",
                              write("played.rec", padded + "digest \"" + c.digest + "\"\n").string()});
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_EQ(digestOf(r.out), digest) << r.out;
    }
}

TEST_F(Replay, DeviceInputPlaysThroughTheWindowsSteps) {
    // What the window feeds: G taps the gear button, the throttle key held for a second
    // moves the slider, a mouse press on the screen, a drag and its release, a gamepad's
    // stick and its throttle pulled back for half a second.
    const std::string body = "replay 2 \"0.1\"\nseed 0\nclock at 1700000000\nscene Level1\nframes 60\n"
                             "slider Throttle 0\n"
                             "input key down G\nframes 1\ninput key up G\nframes 1\n"
                             "expect HeliController.isLandingGear true\n"
                             "input key down Shift\nframes 60\ninput key up Shift\nframes 1\n"
                             "expect near Slider.value 0.5 0.02\n"
                             "input mouse 900 300 true\ninput pointer 0 began 900 300\nframes 2\n"
                             "input pointer 0 moved 950 320\nframes 2\n"
                             "input pointer 0 ended 950 320\ninput mouse 950 320 false\nframes 2\n"
                             "input pad stick 0.5 -0.25\ninput pad throttle -1\nframes 30\n"
                             "input pad stick 0 0\ninput pad throttle 0\nframes 1\n"
                             "expect near Slider.value 0.25 0.02\n";
    // A digest no state hashes to: the run prints the one it ended with.
    Result once = runBinary(
        {"--headless", "--script", write("input.rec", body + "digest \"0000000000000000\"\n").string()});
    ASSERT_EQ(once.code, 1) << once.out;
    EXPECT_NE(once.out.find("3 passed, 1 failed"), std::string::npos) << once.out;
    const std::string digest = digestOf(once.out);
    ASSERT_FALSE(digest.empty());
    Result again = runBinary(
        {"--headless", "--script", write("again.rec", body + "digest \"" + digest + "\"\n").string()});
    EXPECT_EQ(again.code, 0) << again.out;

    // One frame less of throttle and the replay knows it did not end alike.
    std::string shorter = body;
    shorter.replace(shorter.find("frames 60\ninput key up Shift"), 9, "frames 59");
    Result off = runBinary(
        {"--headless", "--script", write("off.rec", shorter + "digest \"" + digest + "\"\n").string()});
    EXPECT_EQ(off.code, 1) << off.out;
    EXPECT_NE(off.out.find("did not end in the same state"), std::string::npos) << off.out;
}

TEST_F(Replay, LiveHeadlessSessionReplays) {
    const fs::path rec = dir / "live.rec";
    // From the splash on, with the app-open ad of the offline network and its settings.
    Result made = runBinary({"--headless", "--frames", "600", "--seed", "77", "--ads", "fill=1,latency=0.5",
                             "--prefs", ":memory:", "--record", rec.string()});
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string digest = digestOf(made.out);
    ASSERT_FALSE(digest.empty()) << made.out;
    const std::string text = readAll(rec);
    EXPECT_NE(text.find("\ndigest \"" + digest + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nseed 77\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nstart\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nads fill 1\nads latency 0.5\n"), std::string::npos) << text;
    Result played = runBinary({"--headless", "--script", rec.string()});
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(digestOf(played.out), digest) << played.out;
    EXPECT_NE(played.out.find("1 passed, 0 failed"), std::string::npos) << "the closing digest was checked\n"
                                                                        << played.out;
}

TEST_F(Replay, ForeignOrDamagedFilesAreRefused) {
    const std::string good =
        "replay 2 \"0.1\"\nseed 0\nscene Level1\nframes 10\ndigest \"0123456789abcdef\"\n";
    const std::string bare = good.substr(0, good.find("digest")) + "digest\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"an older build", "replay 1 \"0.0\"\nseed 0\nframes 10\ndigest\n", "recorded by Vantorel 0.0"},
        {"another format", "replay 7 \"0.1\"\nframes 1\ndigest\n", "replay format 7"},
        {"the format before flights", "replay 1 \"0.1\"\nseed 0\nstart\nframes 1\ndigest\n",
         "replay format 1"},
        {"a flight into no scene", "replay 2 \"0.1\"\nseed 0\nflight\ndigest\n", "'flight' takes"},
        {"a flight into a scene the game lacks", "replay 2 \"0.1\"\nflight \"Level9\"\nframes 3\ndigest\n",
         "scene the game does not have: \"Level9\""},
        {"cut short", good.substr(0, good.find("digest")), "ends early"},
        {"no version", "replay\nframes 1\ndigest\n", "'replay' takes"},
        {"replay line not first", "scene Level1\nreplay 2 \"0.1\"\ndigest\n", "must be the first line"},
        {"a bad key", "replay 2 \"0.1\"\ninput key down Q\ndigest\n", "unknown key 'Q'"},
        {"a bad pointer", "replay 2 \"0.1\"\ninput pointer 0 began 1e400 2\ndigest\n", "x must be"},
        {"a pad stick past its travel", "replay 2 \"0.1\"\ninput pad stick 2 0\ndigest\n",
         "stick's x must be"},
        {"a bad seed", "replay 2 \"0.1\"\nseed 18446744073709551616\ndigest\n", "the seed must be"},
        {"a bad digest", "replay 2 \"0.1\"\ndigest \"xyz\"\n", "16 hex digits"},
        {"a closing digest without its value", bare, "closing digest has no value"},
        {"cut just after the word digest", bare.substr(0, bare.size() - 1), "closing digest has no value"},
        {"cut inside the digest", good.substr(0, good.size() - 12), "not closed"},
        {"garbage", "replay 2 \"0.1\"\n\x01\xff\xfe garbage \"unclosed\n\x7f\x80\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = runBinary({"--headless", "--script", write("bad.rec", c.text).string()});
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("passed"), std::string::npos) << "nothing of it was played: " << r.out;
    }
    // Nor is a replay recorded again, or a recording written where it cannot be.
    Result again = runBinary(
        {"--headless", "--script", write("ok.rec", good).string(), "--record", (dir / "x.rec").string()});
    EXPECT_EQ(again.code, 2) << again.out;
    Result nowhere = runBinary({"--headless", "--script", scenario("engine_smoke.vtest"), "--prefs",
                                ":memory:", "--record", (dir / "no" / "such" / "dir.rec").string()});
    EXPECT_EQ(nowhere.code, 2) << nowhere.out;
    EXPECT_NE(nowhere.out.find("cannot write the recording"), std::string::npos) << nowhere.out;
}

} // namespace

namespace {

TEST_F(Replay, TheViewersSpeedsPausesAndStepsKeepTheDigest) {
    // The viewer in the window draws one frame in 1, 2 or 4 and holds the game while
    // paused; here each key is pressed at a given game frame, and while held the test
    // presses the next key as a player would. Every way of watching ends in the same state.
    const fs::path rec = dir / "flight.rec";
    Result made = runBinary({"--headless", "--script", scenario("level1_landing.vtest"), "--prefs",
                             ":memory:", "--record", rec.string()});
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string digest = digestOf(made.out);
    ASSERT_FALSE(digest.empty());

    struct Press {
        long long atFrame;
        char key;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        int minSpeedAtEnd;
    };
    const std::vector<Case> cases = {
        {"1x", {}, 1},
        {"2x", {{0, '2'}}, 2},
        {"4x", {{0, '4'}}, 4},
        {"paused and stepped", {{30, 'p'}, {30, '.'}, {30, 'n'}, {30, '.'}, {30, ' '}, {200, '4'}}, 4},
        {"paused at 4x, stepped, back to 1x", {{0, '4'}, {10, 'p'}, {10, 'n'}, {10, 'p'}, {90, '1'}}, 1},
    };
    struct Watched {
        int rc = -1;
        char digest[17] = {};
        long long drawn = 0, steppedFrames = 0, frames = 0, allPressedAt = -1;
        int speed = 0;
        bool paused = true, heldWithNoKey = false;
    };
    // Each way of watching plays in a child of its own, as a fresh start of the program.
    auto watch = [&](const Case& c) {
        Watched w;
        int fds[2];
        if (pipe(fds) != 0) return w;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            app::Options o;
            o.script = rec.string();
            app::prepareSession(o);
            engine::Clock::freezeAtMachineTime();
            app::Game game(o);
            std::ostringstream out;
            app::ScenarioRunner runner(game, out);
            app::ReplayViewer viewer;
            Watched r;
            size_t next = 0;
            auto press = [&] {
                viewer.command(c.presses[next++].key);
                if (next == c.presses.size()) r.allPressedAt = viewer.frames();
            };
            while (next < c.presses.size() && c.presses[next].atFrame <= 0) press();
            runner.afterFrame = [&] {
                const bool wasPaused = viewer.paused();
                if (viewer.frameDone()) ++r.drawn;
                if (wasPaused) ++r.steppedFrames;
                while (next < c.presses.size() && c.presses[next].atFrame <= viewer.frames()) press();
                // The game may not run while held: only the presses still to come release it.
                while (viewer.holding() && next < c.presses.size()) press();
                if (viewer.holding()) {
                    r.heldWithNoKey = true;
                    viewer.command(' ');
                }
            };
            r.rc = runner.loadFile(o.script) ? runner.run() : 2;
            const std::string d = app::stateDigest(game);
            std::snprintf(r.digest, sizeof r.digest, "%s", d.c_str());
            r.frames = viewer.frames();
            r.speed = viewer.speed();
            r.paused = viewer.paused();
            const ssize_t n = ::write(fds[1], &r, sizeof r);
            _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
        }
        close(fds[1]);
        const ssize_t n = ::read(fds[0], &w, sizeof w);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (n != static_cast<ssize_t>(sizeof w)) w.rc = -2;
        return w;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Watched w = watch(c);
        EXPECT_EQ(w.rc, 0);
        EXPECT_EQ(std::string(w.digest), digest);
        EXPECT_FALSE(w.heldWithNoKey);
        EXPECT_EQ(w.speed, c.minSpeedAtEnd);
        EXPECT_FALSE(w.paused);
        EXPECT_GT(w.frames, 300);
        // Once the last key is in, one frame in `speed` is drawn; every stepped frame is.
        const long long after = w.frames - std::max(0LL, w.allPressedAt);
        EXPECT_GE(w.drawn, after / c.minSpeedAtEnd - 1);
        EXPECT_LE(w.drawn, w.frames);
        EXPECT_GE(w.drawn, w.steppedFrames);
        if (c.presses.empty()) {
            EXPECT_EQ(w.drawn, w.frames);
        }
        if (c.minSpeedAtEnd == 4 && c.presses.size() == 1) {
            EXPECT_LE(w.drawn, w.frames / 4 + 1);
        }
    }
}

TEST(ReplayViewerPace, OnlyStepsRunWhilePaused) {
    app::ReplayViewer v;
    v.command('4');
    int drawn = 0;
    for (int i = 0; i < 8; ++i) drawn += v.frameDone();
    EXPECT_EQ(drawn, 2);
    v.command('p');
    EXPECT_TRUE(v.holding());
    v.command('.');
    v.command('.');
    EXPECT_FALSE(v.holding());
    EXPECT_TRUE(v.frameDone()); // a step is drawn even at 4x
    EXPECT_FALSE(v.holding());
    EXPECT_TRUE(v.frameDone());
    EXPECT_TRUE(v.holding()) << "two steps asked, two frames ran";
    v.command('x'); // not a viewer key
    EXPECT_TRUE(v.holding());
    v.command(' ');
    EXPECT_FALSE(v.holding());
    v.command('.'); // a step while playing does nothing
    drawn = 0;
    for (int i = 0; i < 8; ++i) drawn += v.frameDone();
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(v.frames(), 18);
}

TEST(CommandLine, VersionAndHelpAnswerWithoutStartingTheGame) {
    Result v = runBinary({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_TRUE(std::regex_match(v.out, std::regex("vantorel [0-9]+\\.[0-9]+[^\n]*\n"))) << v.out;
    Result h = runBinary({"--help"});
    EXPECT_EQ(h.code, 0);
    for (const char* option : {"--record FILE", "--digest", "--version", "--script FILE"})
        EXPECT_NE(h.out.find(option), std::string::npos) << option;
    EXPECT_EQ(h.out.find("Vantorel starting"), std::string::npos) << h.out;
}

} // namespace

namespace {

TEST(ReplayRecorder, AMemoryRecordingPastItsLimitIsDroppedWithTheReason) {
    app::Recorder small(200);
    small.beginWith("replay 2 \"0.1\"\nseed 0\nflight \"Level1\"\n");
    for (int i = 0; i < 40; ++i) {
        small.input("input key down Shift");
        small.frameDone();
    }
    EXPECT_TRUE(small.overflowed());
    EXPECT_FALSE(small.finish("0123456789abcdef"));
    EXPECT_NE(small.error().find("grew past 200 bytes"), std::string::npos) << small.error();
    EXPECT_TRUE(small.text().empty());

    app::Recorder roomy(4096);
    roomy.beginWith("replay 2 \"0.1\"\nseed 0\n");
    roomy.frameDone();
    roomy.frameDone();
    roomy.input("input key down G");
    roomy.frameDone();
    ASSERT_TRUE(roomy.finish("0123456789abcdef"));
    EXPECT_EQ(roomy.text(), "replay 2 \"0.1\"\nseed 0\nframes 2\ninput key down G\nframes 1\n"
                            "digest \"0123456789abcdef\"\n");
}

} // namespace
