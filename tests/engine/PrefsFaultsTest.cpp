// The store when the file cannot take what the game writes: read-only files and folders,
// stale side files from an earlier run, a full disk, a held write lock, a second copy of
// the game. Each case checks what the player sees (values and notice) and what is on disk.
//
// File permissions do not bind root, so the permission cases run in a child process as
// "nobody" when the tests run as root; the full disk needs a small tmpfs, mounted in a
// private mount namespace of a child (skipped when that is not allowed).
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include "PrefsDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

/// One integer as another reader of the file sees it (in a read-only folder, a reader
/// that promises the file does not change); -1 when it is not there.
int64_t intInFile(const std::string& p, const char* key, bool immutable = false) {
    sqlite3* db = nullptr;
    int64_t v = -1;
    const std::string name = immutable ? "file:" + p + "?immutable=1" : p;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    if (v == -1 && !immutable) return intInFile(p, key, true);
    return v;
}

/// Checks made in a child process: the first failure is reported back to the parent.
struct Checks {
    std::string failure;
    bool operator()(bool ok, const std::string& what) {
        if (!ok && failure.empty()) failure = what;
        return ok;
    }
};

/// Runs `body` in a child (as "nobody" when we are root, with `setup` run first as root);
/// returns "" or the first failed check. "SKIP: ..." when the child could not set up.
std::string inChild(const std::function<void(Checks&)>& body, bool plainUser,
                    const std::function<std::string()>& setup = {}) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        Log::setEcho(false);
        Checks c;
        std::string skip = setup ? setup() : "";
        if (!skip.empty()) {
            c.failure = "SKIP: " + skip;
        } else if (plainUser && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            c.failure = "SKIP: cannot become nobody";
        } else {
            body(c);
            Prefs::close();
        }
        if (!c.failure.empty() && write(fds[1], c.failure.data(), c.failure.size()) < 0) _exit(5);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended badly (" + std::to_string(status) + ") " + out;
    return out;
}

#define EXPECT_CHILD_OK(result)                                                                              \
    do {                                                                                                     \
        const std::string r_ = (result);                                                                     \
        if (r_.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << r_.substr(6);                                        \
        EXPECT_EQ(r_, "");                                                                                   \
    } while (0)

class PrefsFaults : public enginetest::PrefsDir {
protected:
    PrefsFaults() : PrefsDir("vantorel-faults") {}
    void TearDown() override {
        Prefs::close();
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec); // a test may take them
        PrefsDir::TearDown();
    }
    /// A store with 20000 cash and mission 4 unlocked, closed, owned by the user the
    /// child will run as.
    void savedGame() {
        ASSERT_TRUE(Prefs::open(path));
        Prefs::setInt("p_Cash", 20000);
        Prefs::setInt("level_Unlocked", 4);
        Prefs::setString("2xBoost", "purchased");
        Prefs::close();
        handToChild();
    }
    void handToChild() {
        if (geteuid() != 0) return;
        for (auto& p : {dir.string(), path, path + ".lock", path + "-wal", path + "-shm"})
            if (::access(p.c_str(), F_OK) == 0 && chown(p.c_str(), kNobody, kNobody) != 0) FAIL() << p;
    }
};

// ---- the file or folder cannot be written ------------------------------------------

TEST_F(PrefsFaults, ReadOnlySaveIsReadAsItIsAndSaysSo) {
    savedGame();
    const std::string p = path, d = dir.string();
    struct Case {
        const char* name;
        std::function<void()> makeReadOnly, makeWritable;
        const char* notice;
    } cases[] = {
        {"read-only file", [p] { chmod(p.c_str(), 0444); }, [p] { chmod(p.c_str(), 0644); },
         "Progress can't be saved: the save file is read-only"},
        {"read-only folder", [d] { chmod(d.c_str(), 0555); }, [d] { chmod(d.c_str(), 0755); },
         "Progress can't be saved: the save folder is read-only"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CHILD_OK(inChild(
            [&](Checks& check) {
                c.makeReadOnly();
                check(!Prefs::open(p), "open says it can write");
                check(Prefs::getInt("p_Cash") == 20000,
                      "cash not read: " + std::to_string(Prefs::getInt("p_Cash")));
                check(Prefs::getInt("level_Unlocked") == 4, "unlocked mission not read");
                check(Prefs::getString("2xBoost") == "purchased", "boost not read");
                check(Prefs::notice() == c.notice, "notice: " + Prefs::notice());
                // Play goes on with what it has; the file is not touched.
                Prefs::setInt("p_Cash", 19000);
                check(Prefs::getInt("p_Cash") == 19000, "a change is not visible");
                Prefs::retryNow();
                check(Prefs::pending(), "the change is not pending");
                check(::access((p + "-shm").c_str(), F_OK) != 0, "a -shm was left beside the file");
                check(intInFile(p, "p_Cash") == 20000, "the file changed");
                // Once it can be written again, what is pending lands.
                c.makeWritable();
                Prefs::retryNow();
                check(!Prefs::pending(), "still pending after the file became writable");
                check(Prefs::notice().empty(), "notice stays: " + Prefs::notice());
                check(Prefs::path() == p, "path is " + Prefs::path());
                Prefs::close();
                check(intInFile(p, "p_Cash") == 19000,
                      "pending change lost: " + std::to_string(intInFile(p, "p_Cash")));
                check(Prefs::open(p), "reopen");
                Prefs::setInt("p_Cash", 20000); // as it was, for the next case
                Prefs::close();
            },
            true));
    }
}

TEST_F(PrefsFaults, StaleReadOnlySideFilesFromAnotherRunAreMadeWritable) {
    savedGame();
    // What a run on a read-only file left behind: side files as read-only as the file was.
    for (const char* side : {"-shm", "-wal"}) {
        const std::string p = path + side;
        FILE* f = fopen(p.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        chmod(p.c_str(), 0444);
    }
    handToChild();
    const std::string p = path;
    EXPECT_CHILD_OK(inChild(
        [&](Checks& check) {
            check(Prefs::open(p), "open failed: " + Prefs::notice());
            check(Prefs::getInt("p_Cash") == 20000, "cash not read");
            Prefs::setInt("p_Cash", 20100);
            check(!Log::contains("could not write"), "a write failed");
            check(Prefs::notice().empty(), "notice: " + Prefs::notice());
            Prefs::close();
            check(intInFile(p, "p_Cash") == 20100, "not saved: " + std::to_string(intInFile(p, "p_Cash")));
        },
        true));
}

TEST_F(PrefsFaults, AFirstStartInAReadOnlyFolderSaysTheFolderIsReadOnly) {
    const std::string ro = (dir / "ro").string();
    fs::create_directories(ro);
    handToChild();
    if (geteuid() == 0 && chown(ro.c_str(), kNobody, kNobody) != 0) FAIL() << ro;
    chmod(ro.c_str(), 0555);
    for (const std::string& p : {ro + "/progress.db", ro + "/vantorel/progress.db"}) {
        SCOPED_TRACE(p);
        EXPECT_CHILD_OK(inChild(
            [&](Checks& check) {
                check(!Prefs::open(p), "open says it can write");
                check(Prefs::notice() == "Progress can't be saved: the save folder is read-only",
                      "notice: " + Prefs::notice());
                Prefs::setInt("p_Cash", 5);
                check(Prefs::getInt("p_Cash") == 5, "play goes on from memory");
            },
            true));
    }
    chmod(ro.c_str(), 0755);
}

// ---- the disk is full --------------------------------------------------------------

TEST_F(PrefsFaults, FullDiskKeepsPlayingAndSavesOnceThereIsRoom) {
    const std::string d = (dir / "small").string();
    const std::string p = d + "/progress.db";
    EXPECT_CHILD_OK(inChild(
        [&](Checks& check) {
            check(Prefs::open(p), "open on the small disk");
            Prefs::setInt("p_Cash", 20000);
            Prefs::setInt("plane_2", 0);
            Prefs::flush();
            // Fill the disk to the last byte.
            const std::string filler = d + "/filler";
            FILE* f = fopen(filler.c_str(), "w");
            std::string block(4096, 'x');
            while (f && fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
            }
            for (int i = 0; f && i < 4096 && fwrite("x", 1, 1, f) == 1 && fflush(f) == 0; ++i) {
            }
            if (f) fclose(f);
            // A purchase: both values must hold in play, across many frames.
            for (int i = 0; i < 40; ++i) {
                Prefs::setString("filler" + std::to_string(i), std::string(1000, 'y'));
                Prefs::poll();
            }
            Prefs::setInt("p_Cash", 15000);
            Prefs::setInt("plane_2", 1);
            Prefs::flush();
            check(Prefs::getInt("p_Cash") == 15000 && Prefs::getInt("plane_2") == 1,
                  "the purchase was undone");
            check(Prefs::notice() == "Progress can't be saved: the disk is full",
                  "notice: " + Prefs::notice());
            check(Prefs::pending(), "nothing pending");
            // Room again: everything lands.
            unlink(filler.c_str());
            Prefs::retryNow();
            check(!Prefs::pending(), "still pending with room on the disk: " + Prefs::notice());
            check(Prefs::notice().empty(), "notice stays: " + Prefs::notice());
            Prefs::close();
            check(intInFile(p, "p_Cash") == 15000 && intInFile(p, "plane_2") == 1,
                  "the purchase was not saved");

            // A game started on a disk that is full already shows the save as it is.
            f = fopen(filler.c_str(), "w");
            while (f && fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
            }
            for (int i = 0; f && i < 4096 && fwrite("x", 1, 1, f) == 1 && fflush(f) == 0; ++i) {
            }
            if (f) fclose(f);
            Prefs::open(p); // may open: the side files it needs can be there already
            check(Prefs::getInt("p_Cash") == 15000 && Prefs::getInt("plane_2") == 1,
                  "a fresh game shows: cash " + std::to_string(Prefs::getInt("p_Cash")));
            for (int i = 0; i < 40; ++i)
                Prefs::setString("again" + std::to_string(i), std::string(1000, 'z'));
            Prefs::setInt("p_Cash", 14000);
            check(Prefs::getInt("p_Cash") == 14000, "the change was undone");
            check(Prefs::notice() == "Progress can't be saved: the disk is full",
                  "notice: " + Prefs::notice());
        },
        false,
        [d]() -> std::string {
            if (unshare(CLONE_NEWNS) != 0) return "no private mount namespace (needs root)";
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "cannot make mounts private";
            fs::create_directories(d);
            if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=256k") != 0) return "cannot mount a tmpfs";
            return "";
        }));
}

TEST_F(PrefsFaults, ABackupStoppedByAFullDiskLeavesNothingBehind) {
    const std::string d = (dir / "small").string();
    const std::string p = d + "/progress.db";
    EXPECT_CHILD_OK(inChild(
        [&](Checks& check) {
            check(Prefs::open(p), "open on the small disk");
            for (int i = 0; i < 30; ++i)
                Prefs::setString("filler" + std::to_string(i), std::string(500, 'f'));
            Prefs::sceneLoaded();
            check(fs::exists(p + ".backup"), "no backup with room on the disk");
            // Free space from 96 KB down to 8 KB, a backup at each step.
            const std::string filler = d + "/filler";
            int tried = 0;
            for (unsigned long freeKb = 96; freeKb >= 8; freeKb -= 4) {
                fs::remove(filler);
                struct statvfs v {};
                statvfs(d.c_str(), &v);
                const unsigned long long room = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
                if (room > freeKb * 1024) {
                    FILE* f = fopen(filler.c_str(), "w");
                    std::string block(static_cast<size_t>(room - freeKb * 1024), 'x');
                    if (f) {
                        fwrite(block.data(), 1, block.size(), f);
                        fclose(f);
                    }
                }
                Prefs::setInt("p_Cash", static_cast<int32_t>(freeKb));
                Prefs::sceneLoaded();
                ++tried;
                for (auto& e : fs::directory_iterator(d))
                    check(e.path().filename().string().rfind("progress.db.backup-new", 0) != 0,
                          "left behind at " + std::to_string(freeKb) +
                              " KB free: " + e.path().filename().string());
            }
            check(tried > 10, "too few steps");
        },
        false,
        [d]() -> std::string {
            if (unshare(CLONE_NEWNS) != 0) return "no private mount namespace (needs root)";
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "cannot make mounts private";
            fs::create_directories(d);
            if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=512k") != 0) return "cannot mount a tmpfs";
            return "";
        }));
}

// ---- someone else has the file -----------------------------------------------------

TEST_F(PrefsFaults, HeldWriteLockNeverHoldsTheFrame) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("health_Index", 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The menu's top-up and a changing value, every frame, for three seconds of frames.
    using clock = std::chrono::steady_clock;
    auto worst = clock::duration::zero();
    for (int frame = 0; frame < 180; ++frame) {
        auto t0 = clock::now();
        Prefs::poll();
        if (Prefs::getInt("health_Index") <= 5) Prefs::setInt("health_Index", 10);
        Prefs::setInt("p_Cash", frame);
        Prefs::setString("lastTime", "12/24/2026 05:00:0" + std::to_string(frame % 10));
        worst = std::max(worst, clock::now() - t0);
        if (frame % 30 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let retries come due
    }
    const double worstMs = std::chrono::duration<double, std::milli>(worst).count();
    EXPECT_LT(worstMs, 20.0);
    EXPECT_EQ(Prefs::getInt("health_Index"), 10);
    EXPECT_EQ(Prefs::getInt("p_Cash"), 179);
    EXPECT_EQ(Prefs::notice(), "Progress can't be saved: another program is holding the save file");
    EXPECT_EQ(intInFile(path, "health_Index"), 3);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Prefs::retryNow();
    EXPECT_EQ(Prefs::notice(), "");
    EXPECT_EQ(intInFile(path, "health_Index"), 10);
    EXPECT_EQ(intInFile(path, "p_Cash"), 179);
}

TEST_F(PrefsFaults, AnExclusiveLockOfAnotherProgramNeverHoldsAFrameOrTheStart) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 2510);
    Prefs::close();
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) { // another program, holding the file for itself
        sqlite3* db = nullptr;
        char c = 0;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            _exit(3);
        if (write(ready[1], "r", 1) != 1 || read(done[0], &c, 1) != 1) _exit(4);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto t0 = clock::now();
    Prefs::open(path);
    const double startMs = ms(clock::now() - t0);
    EXPECT_EQ(Prefs::notice(), "Progress can't be saved: another program is holding the save file");
    EXPECT_EQ(Prefs::getInt("p_Cash"), 2510) << "what is saved is shown";
    // Five seconds of frames with a change in each and a scene load each second: the
    // retries every two seconds and the loads' own work must not wait for the lock.
    double worstMs = 0;
    const auto until = clock::now() + std::chrono::seconds(5);
    for (int frame = 0; clock::now() < until; ++frame) {
        t0 = clock::now();
        Prefs::poll();
        Prefs::setInt("p_Cash", 3000 + frame);
        if (frame % 60 == 0) Prefs::sceneLoaded();
        worstMs = std::max(worstMs, ms(clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::printf("[ locked   ] start %.1f ms, worst frame %.1f ms\n", startMs, worstMs);
    // Not a measure of speed: the old wait for the lock was 250 ms a retry (780 at start).
    EXPECT_LT(startMs, 100.0);
    EXPECT_LT(worstMs, 100.0);
    EXPECT_TRUE(Prefs::pending());

    // Let go: what was played is written.
    ASSERT_EQ(write(done[1], "d", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    const int32_t last = Prefs::getInt("p_Cash");
    Prefs::retryNow();
    EXPECT_FALSE(Prefs::pending()) << Prefs::notice();
    EXPECT_EQ(Prefs::notice(), "");
    Prefs::close();
    EXPECT_EQ(intInFile(path, "p_Cash"), last);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(PrefsFaults, SameValueIsNotWrittenAgain) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("health_Index", 10);
    Prefs::setString("lastTime", "12/24/2026 05:00:00");
    const auto walSize = fs::file_size(path + "-wal");
    for (int frame = 0; frame < 500; ++frame) {
        Prefs::setInt("health_Index", 10);
        Prefs::setString("lastTime", "12/24/2026 05:00:00");
    }
    EXPECT_EQ(fs::file_size(path + "-wal"), walSize);
    Prefs::setInt("health_Index", 9);
    EXPECT_GT(fs::file_size(path + "-wal"), walSize);
}

TEST_F(PrefsFaults, SecondCopyOfTheGameOpensReadOnlyAndSaysSo) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 2510);
    Prefs::close();

    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) { // the first copy, playing on
        Log::setEcho(false);
        char c = 0;
        if (!Prefs::open(path)) _exit(3);
        Prefs::setInt("p_Cash", 2600);
        if (write(ready[1], "r", 1) != 1) _exit(4);
        if (read(done[0], &c, 1) != 1) _exit(5);
        Prefs::setInt("p_Cash", 2700);
        Prefs::close();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    EXPECT_FALSE(Prefs::open(path));
    EXPECT_EQ(Prefs::notice(), "Progress can't be saved: another copy of the game is running");
    EXPECT_EQ(Prefs::getInt("p_Cash"), 2600); // what the first copy has saved so far
    Prefs::setInt("p_Cash", 1);               // plays on from memory
    EXPECT_EQ(Prefs::getInt("p_Cash"), 1);
    Prefs::retryNow();

    ASSERT_EQ(write(done[1], "d", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Even after the first copy quit, this one never writes over what it saved.
    Prefs::retryNow();
    Prefs::close();
    EXPECT_EQ(intInFile(path, "p_Cash"), 2700);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// ---- damage, and the last good copy -----------------------------------------------

using enginetest::readBytes;
using enginetest::writeBytes;

/// Cash 2510 saved, a backup copy taken at a scene load, then cash 2600 saved on top.
void playedWithBackup(const std::string& path) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 2510);
    Prefs::setInt("level_Unlocked", 3);
    Prefs::sceneLoaded();
    Prefs::setInt("p_Cash", 2600);
    Prefs::close();
}

/// One bit of the cash's record flipped on the disk: 2600 (0x0A28) reads 2601.
void flipCashBit(const std::string& path) {
    std::string b = readBytes(path);
    const std::string needle = std::string("p_Cash") + '\x0a' + '\x28';
    size_t at = b.find(needle);
    ASSERT_NE(at, std::string::npos);
    b[at + needle.size() - 1] ^= 1;
    writeBytes(path, b);
}

/// A page in the middle of the file overwritten (the file has grown to several pages).
void damagePage(const std::string& path) {
    std::string b = readBytes(path);
    ASSERT_GE(b.size(), 4096u * 3);
    for (size_t i = 4096; i < 8192; ++i) b[i] = static_cast<char>(i * 37);
    writeBytes(path, b);
}

struct DamageCase {
    const char* name;
    void (*damage)(const std::string& path);
    bool grow; ///< write enough to span several pages first
};

class PrefsRestore : public PrefsFaults, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsRestore, DamagedFileIsKeptAsideAndTheLastGoodCopyRestored) {
    for (bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path(), ec);
        if (GetParam().grow) {
            ASSERT_TRUE(Prefs::open(path));
            for (int i = 0; i < 300; ++i)
                Prefs::setString("filler" + std::to_string(i), std::string(100, 'f'));
            Prefs::close();
        }
        playedWithBackup(path);
        if (!withBackup) fs::remove(path + ".backup");
        GetParam().damage(path);
        const std::string damaged = readBytes(path);
        Log::clear();

        ASSERT_TRUE(Prefs::open(path));
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("progress.db.damaged-", 0) == 0) {
                ++aside;
                EXPECT_TRUE(readBytes(e.path().string()) == damaged) << "the damaged file was changed";
            }
        EXPECT_EQ(aside, 1);
        if (withBackup) {
            EXPECT_EQ(Prefs::getInt("p_Cash"), 2510); // the copy's value, never a flipped one
            EXPECT_EQ(Prefs::getInt("level_Unlocked"), 3);
            EXPECT_EQ(Prefs::notice(), "Saved progress was damaged: the last good copy was restored");
            EXPECT_TRUE(Log::contains("restored the last good copy"));
        } else {
            EXPECT_FALSE(Prefs::hasKey("p_Cash"));
            EXPECT_EQ(Prefs::notice(),
                      "Saved progress was damaged and could not be restored: a new one was started");
            EXPECT_TRUE(Log::contains("started a fresh store"));
        }
        // Play goes on and is saved.
        Prefs::setInt("p_Cash", 3000);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(path));
        EXPECT_EQ(Prefs::getInt("p_Cash"), 3000);
        EXPECT_EQ(Prefs::notice(), "");
        Prefs::close();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsRestore,
                         ::testing::Values(DamageCase{"FlippedBitInARecord", flipCashBit, false},
                                           DamageCase{"DamagedPage", damagePage, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFaults, DamagedLogFrameIsDamageNotASilentCut) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 100);
    Prefs::sceneLoaded(); // the copy, and an empty log
    // Commits after it, in the log only; the crash image is taken while it is open.
    for (int i = 1; i <= 6; ++i) Prefs::setInt("p_Cash", 100 + i);
    const fs::path crash = dir / "crash";
    fs::create_directories(crash);
    const std::string image = (crash / "progress.db").string();
    fs::copy_file(path, image);
    fs::copy_file(path + "-wal", image + "-wal");
    fs::copy_file(path + ".backup", image + ".backup");
    Prefs::close();

    // The undamaged image replays every commit.
    const std::string clean = (dir / "clean").string();
    fs::create_directories(clean);
    fs::copy(crash, clean);
    ASSERT_TRUE(Prefs::open(clean + "/progress.db"));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 106);
    EXPECT_EQ(Prefs::notice(), "");
    Prefs::close();

    // One byte of the second frame's page: SQLite alone would stop there and give 101.
    std::string wal = readBytes(image + "-wal");
    const size_t pageSize = (static_cast<unsigned char>(wal[8]) << 24) |
                            (static_cast<unsigned char>(wal[9]) << 16) |
                            (static_cast<unsigned char>(wal[10]) << 8) | static_cast<unsigned char>(wal[11]);
    ASSERT_GT(wal.size(), 32 + 3 * (24 + pageSize));
    wal[32 + (24 + pageSize) + 24 + 100] ^= 0x10;
    writeBytes(image + "-wal", wal);

    ASSERT_TRUE(Prefs::open(image));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 100); // the last good copy, not a silent 101
    EXPECT_EQ(Prefs::notice(), "Saved progress was damaged: the last good copy was restored");
    EXPECT_TRUE(Log::contains("hides later commits"));
    int aside = 0;
    for (auto& e : fs::directory_iterator(crash))
        if (e.path().filename().string().rfind("progress.db.damaged-", 0) == 0 &&
            e.path().filename().string().find("-wal") == std::string::npos)
            ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(PrefsFaults, DamageInALogFramesHeaderOrItsLastCommitIsDamageButAWriteCutShortIsNot) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 100);
    Prefs::sceneLoaded();
    for (int i = 1; i <= 6; ++i) Prefs::setInt("p_Cash", 100 + i);
    const std::string wal = readBytes(path + "-wal"), db = readBytes(path),
                      backup = readBytes(path + ".backup");
    Prefs::close();
    const size_t frame =
        24 + ((static_cast<unsigned char>(wal[10]) << 8) | static_cast<unsigned char>(wal[11]));
    const size_t frames = (wal.size() - 32) / frame, last = 32 + (frames - 1) * frame;
    ASSERT_EQ(frames, 6u) << "one frame a commit";
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int32_t cash; ///< what the game then shows
        bool damaged;
    } cases[] = {
        // SQLite would take these for frames of an earlier log and stop there silently.
        {"a bit of the second frame's first salt", [&](std::string& w) { w[32 + frame + 8] ^= 0x01; }, 100,
         true},
        {"a bit of the second frame's second salt", [&](std::string& w) { w[32 + frame + 15] ^= 0x40; }, 100,
         true},
        // And the last commit would go with a bit flipped anywhere in its frame.
        {"a salt of the last frame", [&](std::string& w) { w[last + 9] ^= 0x02; }, 100, true},
        {"the last frame's page", [&](std::string& w) { w[last + 24 + 700] ^= 0x80; }, 100, true},
        {"the last frame's page number", [&](std::string& w) { w[last + 3] ^= 0x04; }, 100, true},
        {"the last frame's commit size", [&](std::string& w) { w[last + 7] ^= 0x01; }, 100, true},
        {"the last frame's checksum", [&](std::string& w) { w[last + 21] ^= 0x10; }, 100, true},
        // A kill in the middle of writing the last commit: that commit was never made.
        {"the last frame cut short", [&](std::string& w) { w.resize(last + 24 + 100); }, 105, false},
        {"the last frame's page half written",
         [&](std::string& w) {
             for (size_t i = last + 24 + frame / 2; i < last + frame; ++i) w[i] = 0;
         },
         105, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path(), ec);
        std::string w = wal;
        c.damage(w);
        writeBytes(path, db);
        writeBytes(path + "-wal", w);
        writeBytes(path + ".backup", backup);
        Log::clear();
        ASSERT_TRUE(Prefs::open(path));
        EXPECT_EQ(Prefs::getInt("p_Cash"), c.cash);
        EXPECT_EQ(Prefs::notice(),
                  c.damaged ? "Saved progress was damaged: the last good copy was restored" : "");
        Prefs::setInt("p_Cash", 300);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(path));
        EXPECT_EQ(Prefs::getInt("p_Cash"), 300);
        Prefs::close();
    }
}

TEST_F(PrefsFaults, AFileWhoseHeaderWillNotOpenAsAStoreIsRestoredFromTheLastGoodCopy) {
    playedWithBackup(path);
    const std::string db = readBytes(path), backup = readBytes(path + ".backup");
    // The write version (18) taken for "read-only", the schema format (47) for "not ours".
    struct Case {
        size_t at;
        int bit;
    } cases[] = {{18, 0}, {18, 2}, {18, 3}, {18, 4}, {18, 5}, {18, 6}, {18, 7},
                 {47, 0}, {47, 1}, {47, 3}, {47, 4}, {47, 5}, {47, 6}, {47, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("byte " + std::to_string(c.at) + " bit " + std::to_string(c.bit));
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path(), ec);
        std::string b = db;
        b[c.at] ^= static_cast<char>(1 << c.bit);
        writeBytes(path, b);
        writeBytes(path + ".backup", backup);
        EXPECT_TRUE(Prefs::open(path));
        EXPECT_EQ(Prefs::getInt("p_Cash"), 2510);
        EXPECT_EQ(Prefs::notice(), "Saved progress was damaged: the last good copy was restored");
        Prefs::setInt("p_Cash", 3000);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(path));
        EXPECT_EQ(Prefs::getInt("p_Cash"), 3000) << "saved again";
        EXPECT_EQ(Prefs::notice(), "");
        Prefs::close();
    }
}

TEST_F(PrefsFaults, AStaleReadOnlyLogOfAnotherUserIsReplacedOrNamed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to leave a log of another user";
    // A log with a commit the file does not have yet, as a crash leaves it.
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 20000);
    Prefs::sceneLoaded();
    Prefs::setInt("p_Cash", 20500);
    const std::string db = readBytes(path), wal = readBytes(path + "-wal");
    Prefs::close();
    struct Case {
        const char* what;
        std::string log;
        bool sticky; ///< a shared folder: another user's files there cannot be replaced
        int32_t cash;
        const char* notice;
    } cases[] = {
        {"an empty log", "", false, 20000, ""},
        {"a log with a commit in it", wal, false, 20500, ""},
        {"in a shared folder", wal, true, 20500, "Progress can't be saved: the save's log file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path(), ec);
        writeBytes(path, db);
        handToChild();
        // The log is root's own, and read-only.
        writeBytes(path + "-wal", c.log);
        chmod((path + "-wal").c_str(), 0444);
        if (c.sticky) {
            chown(dir.c_str(), 0, 0);
            chmod(dir.c_str(), 01777);
        }
        const std::string p = path;
        EXPECT_CHILD_OK(inChild(
            [&](Checks& check) {
                Prefs::open(p);
                check(Prefs::getInt("p_Cash") == c.cash, "cash " + std::to_string(Prefs::getInt("p_Cash")));
                check(Prefs::notice() == c.notice, "notice: " + Prefs::notice());
                Prefs::setInt("p_Cash", 21000);
                Prefs::retryNow();
                if (c.notice[0] == 0) {
                    check(!Prefs::pending() && Prefs::notice().empty(), "not saved: " + Prefs::notice());
                    Prefs::close();
                    check(intInFile(p, "p_Cash") == 21000,
                          "in the file: " + std::to_string(intInFile(p, "p_Cash")));
                } else {
                    check(Prefs::pending(), "nothing pending");
                }
            },
            true));
        chmod(dir.c_str(), 0755);
    }
}

TEST_F(PrefsFaults, FileOfTheEarlierBuildOpensWithItsValuesAndStaysReadableToIt) {
    // The layout earlier builds made, without record sums.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                     "CREATE TABLE texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
                     "INSERT INTO ints VALUES('p_Cash', 20000), ('plane_3', 1), ('level_Unlocked', 5);"
                     "INSERT INTO texts VALUES('2xBoost', 'purchased'), ('lastTime', '12/24/2026 04:00:00');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 20000);
    EXPECT_EQ(Prefs::getInt("plane_3"), 1);
    EXPECT_EQ(Prefs::getInt("level_Unlocked"), 5);
    EXPECT_EQ(Prefs::getString("2xBoost"), "purchased");
    EXPECT_EQ(Prefs::getString("lastTime"), "12/24/2026 04:00:00");
    EXPECT_EQ(Prefs::notice(), "");
    Prefs::setInt("p_Cash", 19000);
    Prefs::close();

    // Its records got their sums, so a flipped bit in them is found from now on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT count(*) FROM ints WHERE sum IS NULL) + "
                                 "(SELECT count(*) FROM texts WHERE sum IS NULL)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // The earlier build's own statements still work on the file, and what it writes is
    // read back as a value, not as damage.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO ints(key, value) VALUES('p_Cash', 18000) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value;"
                           "INSERT INTO ints(key, value) VALUES('plane_4', 1) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 18000);
    EXPECT_EQ(Prefs::getInt("plane_4"), 1);
    EXPECT_EQ(Prefs::notice(), "");
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

} // namespace
