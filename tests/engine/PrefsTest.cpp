/*
 * Tests the Prefs key-value store, first by its key rules on a memory store and a SQLite file,
 * then by what the file holds after reopening, locking, killing and damage. Prefs is one store per
 * process, so a test opens it, writes through the static calls, and often closes and reopens it so
 * that the values must come from disk. A second SQLite connection or the raw bytes serve as an
 * outside view of the same file. The damage cases share one test body: each builds a bad file at
 * the path, and the body checks that it is kept aside and that a fresh store works in its place.
 */
#include "engine/prefs/Prefs.h"
#include "engine/core/Log.h"

#include "PrefsDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

using enginetest::PrefsDir;
using enginetest::readBytes;
using enginetest::writeBytes;

void runSql(const std::string& p, const char* sql);

// ---- the key rules, on both back ends ------------------------------------------------

class PrefsRules : public PrefsDir, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the back end: true opens a file at path, false a memory store. The base
    // set-up runs first because path comes from the base class.
    void SetUp() override {
        PrefsDir::SetUp();
        if (GetParam())
            ASSERT_TRUE(Prefs::open(path));
        else
            Prefs::openMemory();
    }
};

TEST_P(PrefsRules, MissingValuesReadAsDefaults) {
    EXPECT_FALSE(Prefs::hasKey("p_Cash"));
    // A missing integer reads as 0 and a missing text as empty unless the caller passes a default,
    // so 10 and "none" come back here without being stored.
    EXPECT_EQ(Prefs::getInt("p_Cash"), 0);
    EXPECT_EQ(Prefs::getInt("p_Cash", 10), 10);
    EXPECT_EQ(Prefs::getString("2xBoost"), "");
    EXPECT_EQ(Prefs::getString("2xBoost", "none"), "none");

    // An empty text and a zero are real values, not missing ones.
    Prefs::setString("lastTime", "");
    Prefs::setInt("Failed", 0);
    EXPECT_TRUE(Prefs::hasKey("lastTime"));
    EXPECT_TRUE(Prefs::hasKey("Failed"));
    EXPECT_EQ(Prefs::getString("lastTime", "x"), "");
    // The stored 0 must win over the default 7; a store that took zero for missing would return 7.
    EXPECT_EQ(Prefs::getInt("Failed", 7), 0);
    // Keys are case-sensitive.
    EXPECT_FALSE(Prefs::hasKey("failed"));
}

TEST_P(PrefsRules, IntegerAndTextUnderOneNameAreSeparate) {
    Prefs::setInt("SFX", 1);
    EXPECT_EQ(Prefs::getString("SFX"), "");
    Prefs::setString("SFX", "loud");
    EXPECT_EQ(Prefs::getInt("SFX"), 1);
    EXPECT_EQ(Prefs::getString("SFX"), "loud");
    // Changing the integer must leave the text alone, and the 0 must then read as 0, not as the
    // default 5.
    Prefs::setInt("SFX", 0);
    EXPECT_EQ(Prefs::getString("SFX"), "loud");
    EXPECT_EQ(Prefs::getInt("SFX", 5), 0);

    // hasKey answers for a name held as text alone, yet getInt under that name still finds nothing
    // and gives the default -3.
    Prefs::setString("only_text", "a");
    EXPECT_TRUE(Prefs::hasKey("only_text"));
    EXPECT_EQ(Prefs::getInt("only_text", -3), -3);
}

TEST_P(PrefsRules, ValuesAreStoredAsGiven) {
    const struct {
        const char* key;
        // The two ends of the 32-bit range and the negative values would show a store that narrows
        // a number or loses its sign.
        int32_t value;
    } ints[] = {{"p_Cash", -12500}, {"max", INT32_MAX}, {"min", INT32_MIN}, {"health_Index", -1}};
    // All are written before the first is read, so a write that disturbed another key would show.
    for (auto& c : ints) Prefs::setInt(c.key, c.value);
    for (auto& c : ints) EXPECT_EQ(Prefs::getInt(c.key), c.value) << c.key;

    // Keys and texts with quotes and statement separators are data, never SQL.
    const std::string hostile = "x'); DROP TABLE ints; --";
    Prefs::setInt(hostile, 3);
    Prefs::setString("note", hostile);
    // The length 3 keeps the zero byte inside the key; built from the literal alone, the string
    // would end after "a".
    const std::string withNul("a\0b", 3);
    Prefs::setString(withNul, "nul");
    Prefs::setString("unicode", "Flügel ✈ 飛行");
    EXPECT_EQ(Prefs::getInt(hostile), 3);
    EXPECT_EQ(Prefs::getString("note"), hostile);
    EXPECT_EQ(Prefs::getString(withNul), "nul");
    // A key cut off at its zero byte would have been stored as "a", which this rules out.
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_EQ(Prefs::getString("unicode"), "Flügel ✈ 飛行");
    EXPECT_EQ(Prefs::getInt("p_Cash"), -12500);

    // A second write to an existing key replaces its value.
    Prefs::setInt("p_Cash", 100);
    EXPECT_EQ(Prefs::getInt("p_Cash"), 100);
}

// The function turns the parameter into the test name's suffix, so a failure shows which back end
// it came from.
INSTANTIATE_TEST_SUITE_P(Backends, PrefsRules, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

// ---- the file --------------------------------------------------------------------------

TEST_F(PrefsDir, KeepsEverythingAcrossCloseAndOpen) {
    const std::string nested = (dir / "a" / "b" / "progress.db").string();
    ASSERT_TRUE(Prefs::open(nested)); // missing folders are made
    EXPECT_EQ(Prefs::path(), nested);
    Prefs::setInt("level_Unlocked", 4);
    Prefs::setString("lastTime", "03/01/2024 10:00:00");
    // The same name holds 4 as an integer, so the reopening also shows that the two kinds stay
    // apart on disk.
    Prefs::setString("level_Unlocked", "text beside");
    Prefs::close();

    ASSERT_TRUE(Prefs::open(nested));
    EXPECT_EQ(Prefs::getInt("level_Unlocked"), 4);
    EXPECT_EQ(Prefs::getString("lastTime"), "03/01/2024 10:00:00");
    EXPECT_EQ(Prefs::getString("level_Unlocked"), "text beside");
    EXPECT_FALSE(Prefs::hasKey("p_Cash"));

    // The file is in write-ahead-log mode (header bytes 18 and 19 are 2).
    std::string header = readBytes(nested).substr(0, 20);
    // The size is asserted first, since a shorter file would leave no bytes 18 and 19 to look at.
    ASSERT_EQ(header.size(), 20u);
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

/// One integer as another connection to the file sees it; -1 when it is not there.
int64_t intInFile(const std::string& p, const char* key) {
    sqlite3* db = nullptr;
    // The -1 stays when the open, the prepare or the lookup fails, so a stored -1 looks the same
    // as a missing key.
    int64_t v = -1;
    if (sqlite3_open(p.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        }
        // The statement must be finalized before the close, because SQLite refuses to close a
        // connection that still has one. After a failed prepare it is null, which finalize
        // accepts.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return v;
}

// Integers are kept in memory once read; what a read gives must still be what the file holds.
TEST_F(PrefsDir, ReadsGiveWhatTheFileHolds) {
    ASSERT_TRUE(Prefs::open(path));
    // This read comes before the first write on purpose: if the store remembers the key as
    // missing, the write of 250 must replace that memory too.
    EXPECT_EQ(Prefs::getInt("p_Cash", -5), -5);
    Prefs::setInt("p_Cash", 250); // a key first read as missing
    EXPECT_EQ(Prefs::getInt("p_Cash"), 250);
    EXPECT_EQ(intInFile(path, "p_Cash"), 250);

    // Another program holds the write lock: the write cannot land yet, so play goes on
    // with the new value, the file keeps the saved one, and the change lands once the
    // lock is gone.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // Readers are not blocked in write-ahead-log mode.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Prefs::setInt("p_Cash", 999);
    EXPECT_TRUE(Log::contains("could not write \"p_Cash\""));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 999);
    EXPECT_TRUE(Prefs::pending());
    EXPECT_EQ(Prefs::notice(), "Progress can't be saved: another program is holding the save file");
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Releasing the lock does not itself bring the change into the file: it still holds 250 until
    // the retry below writes 999.
    EXPECT_EQ(intInFile(path, "p_Cash"), 250);
    Prefs::retryNow();
    EXPECT_FALSE(Prefs::pending());
    EXPECT_EQ(Prefs::notice(), "");
    EXPECT_EQ(intInFile(path, "p_Cash"), 999);

    Prefs::setInt("p_Cash", 300);
    EXPECT_EQ(Prefs::getInt("p_Cash"), 300);
    // Closing drops what is held in memory, so the 300 read next has to come from the file.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 300);
}

TEST_F(PrefsDir, MemoryStoreKeepsNothingAcrossOpens) {
    ASSERT_TRUE(Prefs::open(":memory:"));
    EXPECT_EQ(Prefs::path(), ":memory:");
    Prefs::setInt("p_Cash", 5);
    // Opening a second memory store discards the first one's values.
    Prefs::openMemory();
    EXPECT_FALSE(Prefs::hasKey("p_Cash"));
    EXPECT_TRUE(fs::is_empty(dir));
}

// Each round forks a writer that counts upwards and reports flushed numbers through a pipe, kills
// it with SIGKILL, then reopens the file in the parent. The parent closes the store at the end of
// a round, so no open SQLite connection is carried over the next fork.
TEST_F(PrefsDir, KillInTheMiddleOfWritesLosesNothingFlushed) {
    // The fixed seed repeats the same delays from run to run, though where the writer stands when
    // killed still depends on the machine.
    std::mt19937 rng(20240229);
    std::uniform_int_distribution<int> killAfterUs(2000, 40000);
    // Kept across rounds: the writer resumes from the stored counter, so a number flushed in an
    // earlier round remains a lower bound later.
    int32_t lastFlushed = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log::setEcho(false);
            if (!Prefs::open(path)) _exit(3);
            int32_t i = Prefs::getInt("counter");
            const std::string filler(300, 'x');
            for (;;) {
                ++i;
                Prefs::setInt("counter", i);
                Prefs::setString("counterText", std::to_string(i));
                // Forty slots are rewritten in turn with over 300 bytes each, so kills also fall
                // among larger writes than the counter's.
                Prefs::setString("slot" + std::to_string(i % 40), filler + std::to_string(i));
                if (i % 4 == 0) {
                    Prefs::flush();
                    // Told only once flush() returned: this value must survive.
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
                }
            }
        }
        // The parent must give up its write end, or the draining read below would never see the
        // end of the pipe and would hang.
        close(fds[1]);
        // Half the rounds kill at any moment from the start (the open and the first writes
        // included); the other half first wait for a flush to be told, however slow the
        // machine is, so a loaded machine cannot leave every round without one.
        if (round % 2 == 1) {
            pollfd pfd{fds[0], POLLIN, 0};
            int32_t v = 0;
            ASSERT_EQ(poll(&pfd, 1, 60000), 1) << "round " << round << ": no flush within a minute";
            ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v)) << "round " << round;
            lastFlushed = std::max(lastFlushed, v);
        }
        // The delay is 2 to 40 milliseconds, counted from the fork in even rounds and from the
        // first reported flush in odd ones.
        usleep(static_cast<useconds_t>(killAfterUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The writer loops for ever, so an exit of its own means failure: 3 for an open that
        // failed, 4 for a report that could not be written.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early with " << WEXITSTATUS(status);
        // Reports sent before the kill are still in the pipe; they are read until its end to find
        // the highest flushed number.
        int32_t v = 0;
        while (read(fds[0], &v, sizeof v) == sizeof v) lastFlushed = std::max(lastFlushed, v);
        close(fds[0]);

        ASSERT_TRUE(Prefs::open(path)) << "round " << round;
        EXPECT_TRUE(damagedCopies().empty()) << "round " << round;
        const int32_t counter = Prefs::getInt("counter");
        // The counter may be higher than the last report, because writes after that flush can
        // survive as well. It must not be lower.
        EXPECT_GE(counter, lastFlushed) << "round " << round;
        // Each write commits on its own: the text lags the counter by at most one write.
        const std::string text = Prefs::getString("counterText");
        if (counter > 0) {
            EXPECT_TRUE(text == std::to_string(counter) || text == std::to_string(counter - 1))
                << "round " << round << ": " << counter << " vs \"" << text << "\"";
        }
        Prefs::close();
    }
    // Without a single reported flush, the comparisons above would pass while proving nothing.
    EXPECT_GT(lastFlushed, 0) << "the writer never got to a flush";
}

// One way to spoil a store: make leaves the bad file at the given path, and name becomes part of
// the test's name.
struct Damage {
    const char* name;
    void (*make)(const std::string& path);
};

void garbageText(const std::string& p) {
    std::ofstream f(p, std::ios::binary);
    for (int i = 0; i < 500; ++i) f << "this is not a database " << i << "\n";
}

// The 15 characters and the zero byte make up SQLite's 16-byte file signature, so the file passes
// for a database until the rest is read. The filler is a fixed pattern: 7, 138, 13 and so on.
void sqliteHeaderThenGarbage(const std::string& p) {
    std::ofstream f(p, std::ios::binary);
    f << "SQLite format 3";
    f.put('\0');
    for (int i = 0; i < 8192; ++i) f.put(static_cast<char>((i * 131 + 7) & 0xff));
}

// A failed ASSERT leaves just this function, so the caller carries on with the test already marked
// as failed.
void runSql(const std::string& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A sound SQLite file whose ints table lacks the key and value columns, so the damage lies in the
// schema and not in the bytes.
void wrongColumns(const std::string& p) {
    runSql(p, "CREATE TABLE ints(a, b); INSERT INTO ints VALUES(1, 2);");
}

// Tables and views share one set of names in SQLite, so a table called texts cannot be created
// beside this view.
void viewTakesTheName(const std::string& p) {
    runSql(p, "CREATE VIEW texts AS SELECT 1 AS key, 2 AS value;");
}

// Writes at least 80,000 bytes of values and then cuts the file in half, so its pages run out
// before the content does. The log and its index are removed first so that they cannot supply the
// lost pages.
void truncatedStore(const std::string& p) {
    Log::setEcho(false);
    ASSERT_TRUE(Prefs::open(p));
    for (int i = 0; i < 400; ++i) Prefs::setString("key" + std::to_string(i), std::string(200, 'v'));
    Prefs::flush();
    Prefs::close();
    fs::remove(p + "-wal");
    fs::remove(p + "-shm");
    fs::resize_file(p, fs::file_size(p) / 2);
}

class PrefsDamaged : public PrefsDir, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamaged, IsKeptAsideAndAFreshStoreOpens) {
    GetParam().make(path);
    // Taken before the open, to compare with the copy kept aside. The log is cleared next because
    // building the damage may itself have logged lines.
    const std::string before = readBytes(path);
    Log::clear();

    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::path(), path);
    auto copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(readBytes(copies[0]) == before) << "the damaged file was changed before it was kept";
    size_t lines = 0;
    for (auto& l : Log::lines())
        if (l.find("damaged") != std::string::npos) ++lines;
    // The player's log should mention the damage once, and the next check wants that log to name
    // where the copy went.
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(Log::contains(copies[0].string()));

    EXPECT_FALSE(Prefs::hasKey("ints"));
    // One of the keys the truncated case wrote: the fresh store starts without it.
    EXPECT_FALSE(Prefs::hasKey("key1"));
    Prefs::setInt("p_Cash", 250);
    Prefs::setString("2xBoost", "purchased");
    Prefs::close();
    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 250);
    EXPECT_EQ(Prefs::getString("2xBoost"), "purchased");
    // Opening the fresh store again must not set another copy aside.
    EXPECT_EQ(damagedCopies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsDamaged,
                         ::testing::Values(Damage{"GarbageText", garbageText},
                                           Damage{"HeaderThenGarbage", sqliteHeaderThenGarbage},
                                           Damage{"WrongColumns", wrongColumns},
                                           Damage{"ViewTakesTheName", viewTakesTheName},
                                           Damage{"Truncated", truncatedStore}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsDir, NoUsableFileFallsBackToMemory) {
    // A regular file stands where a folder is needed, so the path cannot be created, even by root.
    writeBytes((dir / "plainfile").string(), "x");
    const std::string impossible = (dir / "plainfile" / "progress.db").string();
    EXPECT_FALSE(Prefs::open(impossible));
    EXPECT_TRUE(Log::contains("could not be opened"));
    EXPECT_EQ(Prefs::path(), ":memory:");
    Prefs::setInt("p_Cash", 9);
    EXPECT_EQ(Prefs::getInt("p_Cash"), 9);
    EXPECT_EQ(readBytes(dir / "plainfile"), "x"); // nothing moved or overwritten
}

TEST_F(PrefsDir, AHeaderThatOnlyLetsTheFileBeReadIsDamageAndItsValuesAreKept) {
    ASSERT_TRUE(Prefs::open(path));
    Prefs::setInt("p_Cash", 77);
    Prefs::setString("2xBoost", "purchased");
    Prefs::close();
    // A header that allows reading only, as a newer SQLite's file may (file permissions
    // would not do: tests may run as root).
    runSql(path, "PRAGMA journal_mode=DELETE;");
    {
        // Opening for both reading and writing keeps the content; writing alone would empty the
        // file. Byte 18 is the format version needed for writing, and SQLite treats a value above
        // 2 as read-only. The inner block closes the stream, so the byte is on file before it is
        // read back.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put(3);
    }
    const std::string before = readBytes(path);
    Log::clear();

    // Such a file would never be written again: it is damage. Without a last good copy,
    // what its records hold (each checked by its sum) goes into a fresh store.
    EXPECT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::notice(), "Saved progress was damaged: what could be read of it was saved anew");
    EXPECT_EQ(Prefs::getInt("p_Cash"), 77);
    EXPECT_EQ(Prefs::getString("2xBoost"), "purchased");
    // Writing and reopening shows that the fresh store can be saved to, which the old header did
    // not allow.
    Prefs::setInt("p_Cash", 5);
    Prefs::close();
    ASSERT_EQ(damagedCopies().size(), 1u);
    EXPECT_TRUE(readBytes(damagedCopies()[0]) == before) << "kept aside as it was";
    ASSERT_TRUE(Prefs::open(path));
    EXPECT_EQ(Prefs::getInt("p_Cash"), 5);
    EXPECT_EQ(Prefs::getString("2xBoost"), "purchased");
}

TEST_F(PrefsDir, StoreWorksWithoutOpen) {
    // Behaviours may touch the store before the front end chose one: memory, no crash.
    EXPECT_EQ(Prefs::getInt("Demo"), 0);
    Prefs::setInt("Demo", 1);
    EXPECT_EQ(Prefs::getInt("Demo"), 1);
}

TEST(PrefsPath, DefaultFollowsTheDataFolderRules) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers getenv returned.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/pilot", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(Prefs::defaultPath(), "/data/xdg/vantorel/progress.db");
    setenv("XDG_DATA_HOME", "relative/dir", 1); // ignored, as relative paths must be
    EXPECT_EQ(Prefs::defaultPath(), "/home/pilot/.local/share/vantorel/progress.db");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Prefs::defaultPath(), "/home/pilot/.local/share/vantorel/progress.db");

    // The environment belongs to the whole process, so it is put back for later tests.
    // XDG_DATA_HOME is already unset here, so it needs no branch for having been missing.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
