// SIGTERM and SIGINT end the real program in every state it can be in: a script in the
// middle of a very long `frames`, a headless run without one, live play in the window and
// a replay in the window's viewer. It ends soon after the signal, with what was pending
// saved (the store's values, the recording closed on the digest of where it stopped), and
// says how it ended: killed by that signal.
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apptest::readAll;

class StopSignal : public apptest::InTempFolder {
public:
    struct Ended {
        int status = -1;
        double seconds = 0; ///< from the signal to the end
        std::string out;
    };

protected:
    StopSignal() : InTempFolder("vantorel-stop") {}

    /// Starts the game (in a shell line that records its pid; `window` under a display of its
    /// own), lets it run for `runFor` seconds, sends `sig` and waits for it to end.
    Ended stop(const std::vector<std::string>& args, int sig, bool window, double runFor = 1.5) {
        const fs::path pidFile = dir / "game.pid", outFile = dir / "game.out", rcFile = dir / "game.rc";
        fs::remove(pidFile);
        fs::remove(rcFile);
        // The shell line records the game's pid and, once it ends, its status (128 + the
        // signal when killed by one): xvfb-run's own status also tells of its clean-up.
        std::string inner = apptest::quoteArg(VANTOREL_BINARY);
        for (const auto& a : args) inner.append(" ").append(apptest::quoteArg(a));
        inner.append(" & echo $! > ").append(apptest::quoteArg(pidFile.string()));
        inner.append("; wait $!; echo $? > ").append(apptest::quoteArg(rcFile.string()));
        std::string cmd;
        if (window) cmd.append("xvfb-run -a -s '-screen 0 1280x720x24' ");
        cmd.append("sh -c ")
            .append(apptest::quoteArg(inner))
            .append(" > ")
            .append(apptest::quoteArg(outFile.string()));
        cmd.append(" 2>&1 < /dev/null");
        Ended e;
        const pid_t shell = fork();
        if (shell == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The game's own pid, once the shell line has written it.
        pid_t pid = -1;
        for (int i = 0; i < 500 && pid <= 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pid = std::atoi(readAll(pidFile).c_str());
        }
        if (pid <= 0) {
            kill(shell, SIGKILL);
            waitpid(shell, nullptr, 0);
            e.out = "the game did not start";
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(runFor * 1000)));
        using clock = std::chrono::steady_clock;
        const auto sent = clock::now();
        kill(pid, sig);
        // The game has ended once the shell line wrote its status.
        bool gone = false;
        while (!gone && clock::now() - sent < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            gone = !readAll(rcFile).empty();
        }
        e.seconds = std::chrono::duration<double>(clock::now() - sent).count();
        if (!gone) {
            kill(pid, SIGKILL);
            e.seconds = 1e9;
        }
        waitpid(shell, nullptr, 0);
        const int status = gone ? std::atoi(readAll(rcFile).c_str()) : -1;
        e.status = status;
        e.out = readAll(outFile);
        return e;
    }
};

/// The ending every case must have: soon after the signal, and as killed by it.
void expectStoppedBy(const StopSignal::Ended& e, int sig) {
    // It used to go on for ever (here: past 20 s); it ends at the next frame.
    EXPECT_LT(e.seconds, 3.0) << e.out;
    EXPECT_EQ(e.status, 128 + sig) << e.out;
    std::printf("[ stopped  ] %.3f s after the signal\n", e.seconds);
}

TEST_F(StopSignal, AHeadlessScriptInAVeryLongFramesEndsSavingWhatIsPending) {
    const fs::path prefs = dir / "progress.db", rec = dir / "long.rec";
    const fs::path script = write("long.vtest", "pref set p_Cash 1234\nscene Level1\nframes 2147483647\n");
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove(rec);
        const Ended e = stop(
            {"--headless", "--script", script.string(), "--prefs", prefs.string(), "--record", rec.string()},
            sig, false);
        expectStoppedBy(e, sig);
        // The recording is whole, closed on where the game stopped, and replays to it.
        const std::string text = readAll(rec);
        EXPECT_NE(text.find("\ndigest \""), std::string::npos) << text.substr(0, 2000);
        apptest::Result replayed = apptest::runProgram({"--headless", "--script", rec.string()}, 120);
        EXPECT_EQ(replayed.code, 0) << replayed.out;
    }
    apptest::Result saved = apptest::runProgram({"--headless", "--prefs", prefs.string(), "--script",
                                                 write("check.vtest", "expect pref p_Cash 1234\n").string()},
                                                60);
    EXPECT_EQ(saved.code, 0) << saved.out;
}

TEST_F(StopSignal, AHeadlessRunWithoutAScriptEnds) {
    const fs::path rec = dir / "live.rec";
    const Ended e = stop({"--headless", "--frames", "2147483647", "--prefs", (dir / "progress.db").string(),
                          "--record", rec.string()},
                         SIGTERM, false);
    expectStoppedBy(e, SIGTERM);
    EXPECT_NE(readAll(rec).find("\ndigest \""), std::string::npos) << "the recording was not closed";
}

TEST_F(StopSignal, TheWindowEndsInLivePlayAndInTheReplayViewer) {
#ifndef VANTOREL_HAS_WINDOW
    GTEST_SKIP() << "the headless build has no window";
#endif
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // A replay that would play for more than a year in the viewer.
    const fs::path rec = dir / "made.rec";
    apptest::Result made =
        apptest::runProgram({"--headless", "--prefs", ":memory:", "--record", rec.string(), "--script",
                             write("menu.vtest", "scene Level1\nframes 5\n").string()},
                            60);
    ASSERT_EQ(made.code, 0) << made.out;
    std::string text = readAll(rec);
    const size_t closing = text.rfind("digest \"");
    ASSERT_NE(closing, std::string::npos);
    text.insert(closing, "frames 2147483647\n");
    const fs::path longReplay = write("long.rec", text);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int sig;
    } cases[] = {
        {"live play", {"--prefs", (dir / "progress.db").string(), "--size", "640x360"}, SIGTERM},
        {"live play, interrupted", {"--prefs", (dir / "progress.db").string(), "--size", "640x360"}, SIGINT},
        {"a replay in the viewer", {"--script", longReplay.string(), "--size", "640x360"}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectStoppedBy(stop(c.args, c.sig, true, 3.0), c.sig);
    }
}

} // namespace
