// The game killed at random moments while it plays a real mission script on a real save
// file (with the last good copy being kept at its scene loads): the file always opens,
// nothing is found damaged, and nothing committed before the kill is lost.
#include "app/App.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One report from the game to the test, sent as raw bytes through a pipe. At 8 bytes it is far
// below the size up to which pipe writes are atomic, so a kill cannot leave half a report.
struct Told {
    int32_t frame = 0, unlocked = 0;
};

TEST(KillDuringPlay, NoUnreadableStoreAndNothingCommittedLost) {
    std::string tmpl = (fs::temp_directory_path() / "vantorel-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // All rounds share this one file, so each game starts from whatever the previous kill left
    // behind.
    const std::string path = (dir / "progress.db").string();
    std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/tests/scenarios/whole_loop.vtest");
    std::stringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty());

    // The fixed seed repeats the same delays in every run, though where in the game they fall
    // still depends on the machine's speed.
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> killAfterUs(1000, 30000);
    Told last;
    bool sawBackup = false;
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            engine::Log::setEcho(false);
            app::Options o;
            o.prefs = path;
            o.script = "kill";
            app::Game game(o);
            std::ostringstream out;
            app::ScenarioRunner runner(game, out);
            // Counting goes on from the saved value, so the numbers keep growing across rounds:
            // after a saved 40 the next frame writes 41. Starting from 0 again would put the store
            // below last.frame and look like a loss.
            int32_t frame = engine::Prefs::getInt("witness");
            runner.afterFrame = [&] {
                engine::Prefs::setInt("witness", ++frame);
                // A frame with writes still waiting is not reported; the next report carries a
                // higher count and covers it.
                if (engine::Prefs::pending()) return;
                // Told only once the frame's writes are in the file: they must survive.
                Told t{frame, engine::Prefs::getInt("level_Unlocked")};
                if (write(fds[1], &t, sizeof t) != sizeof t) _exit(4);
            };
            // The child plays the script over and over and never leaves this loop by itself, so it
            // cannot run on into the parent's checks.
            for (;;) {
                std::istringstream s(script.str());
                runner.load(s, "whole_loop");
                runner.run();
            }
        }
        // The parent has to give up its copy of the write end, or the read loop below would wait
        // forever instead of seeing the end of the pipe.
        close(fds[1]);
        if (round % 2 == 1) { // half the rounds wait until the game is playing
            pollfd pfd{fds[0], POLLIN, 0};
            // poll only waits for the first report and leaves it in the pipe for the read loop.
            ASSERT_EQ(poll(&pfd, 1, 60000), 1) << "round " << round;
        }
        usleep(static_cast<useconds_t>(killAfterUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is reaped its descriptors and file locks are gone, so the store can be
        // opened here.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended early with " << WEXITSTATUS(status);
        Told t;
        // Reports sent before the kill stay in the pipe, and the loop ends when it is empty.
        while (read(fds[0], &t, sizeof t) == sizeof t) {
            last.frame = std::max(last.frame, t.frame);
            last.unlocked = std::max(last.unlocked, t.unlocked);
        }
        close(fds[0]);

        engine::Log::setEcho(false);
        engine::Log::clear();
        ASSERT_TRUE(engine::Prefs::open(path)) << "round " << round;
        EXPECT_EQ(engine::Prefs::notice(), "") << "round " << round;
        EXPECT_FALSE(engine::Log::contains("damaged")) << "round " << round;
        // The store may be ahead of the reports, since the kill can fall between a commit and its
        // report: 58 saved with 57 told is fine, 56 is a loss.
        EXPECT_GE(engine::Prefs::getInt("witness"), last.frame) << "round " << round;
        EXPECT_GE(engine::Prefs::getInt("level_Unlocked"), last.unlocked) << "round " << round;
        engine::Prefs::close();
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
        // The last good copy, when there is one, is whole.
        if (fs::exists(path + ".backup")) {
            sawBackup = true;
            // A copy is opened so that the check cannot alter the backup that later rounds rely
            // on.
            const std::string copy = (dir / "copy.db").string();
            fs::copy_file(path + ".backup", copy, fs::copy_options::overwrite_existing);
            ASSERT_TRUE(engine::Prefs::open(copy)) << "round " << round;
            EXPECT_EQ(engine::Prefs::notice(), "") << "round " << round;
            EXPECT_FALSE(engine::Log::contains("damaged")) << "round " << round;
            engine::Prefs::close();
            // The empty suffix removes the copy itself. A side file left behind could be taken for
            // part of the next round's copy.
            for (const char* side : {"", "-wal", "-shm", ".lock"}) fs::remove(copy + side);
        }
    }
    engine::Log::setEcho(true);
    // Without any report the comparisons above would only be against 0 and prove nothing.
    EXPECT_GT(last.frame, 0) << "the game never got to play";
    EXPECT_TRUE(sawBackup) << "no scene load kept a copy";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
